#pragma once
#include <cstdint>

namespace term {

// Milliseconds since the Unix epoch; 0 when the clock reads before 1970.
uint64_t now_ms();

}  // namespace term
