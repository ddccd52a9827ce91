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

// Appends two lower-case hexadecimal digits per byte.
void lower_hex(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace subagents
