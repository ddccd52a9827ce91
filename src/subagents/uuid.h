#pragma once
// Fresh conversation ids (and this machine's id).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace subagents {

// A version-4 UUID from the system's random source, as 36 lower-case characters in the groups
// 8-4-4-4-12; none when the random source fails.
std::optional<std::string> new_session_uuid();

// Each byte as two lower-case hexadecimal digits, in order.
std::string lower_hex(std::span<const std::uint8_t> bytes);

}  // namespace subagents
