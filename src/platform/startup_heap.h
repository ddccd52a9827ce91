// The heap while the window opens: the GL driver's shader compiler and the first frame allocate
// tens of megabytes in small pieces there, and on a software renderer each fresh 4 KB page
// faulted in is a good part of the start-up time.
#pragma once

#include <cstddef>

namespace platform {

// Call first thing in main, before any thread starts: grows the heap once by `reserve` bytes,
// backed by huge pages where the system allows them. Returns false when it could not (the heap
// then works as usual).
bool reserve_startup_heap(std::size_t reserve = std::size_t(64) << 20);

// After the first frame: the heap grows and shrinks in its usual small steps again and takes
// no more huge pages.
void settle_startup_heap();

}  // namespace platform
