#pragma once
// Bytes from the system's random source (/dev/urandom), for session ids, machine ids and keys.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace app {

// None when the source cannot be opened or read in full.
std::optional<std::vector<std::uint8_t>> random_bytes(std::size_t count);

}  // namespace app
