#pragma once
// Shared libraries loaded at the first call into them (cmake/lazy_library.cmake makes the calls):
// what only a call, the keyring or an update uses costs nothing at start.
#include <cstdint>

namespace platform {

struct LazyEntry {
    const char* name;
    void* target;  // the stub until the function is found, then the function
};

// Followed in memory by its `count` entries.
struct LazyLibrary {
    const char* soname;
    std::uint64_t count;
    void* handle;
};

}  // namespace platform

// Called by the stubs with every argument register saved: loads the library once, finds entry
// `index`, stores it for the next calls and returns it. A library or function that is missing
// ends the program with a sentence saying which, as the loader would have at start.
extern "C" void* qm_lazy_resolve(platform::LazyLibrary* library, std::uint32_t index);
