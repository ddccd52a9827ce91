#pragma once
// Reading single fields of an agent's JSON lines, where any field may be missing or of another type.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace answers {

// The member `key` of an object; none when `object` is none or not an object, or lacks it.
const nlohmann::json* member(const nlohmann::json* object, const char* key);
// The string's text; empty for anything else.
std::string string_of(const nlohmann::json* value);
// An ISO time stamp ("2026-12-15T04:19:03.512Z") in ms since the epoch; 0 when unreadable.
std::uint64_t time_of(const nlohmann::json* value);
// Whole seconds since the epoch, as a number or a string of digits, in ms; 0 when none.
std::uint64_t seconds_as_ms(const nlohmann::json* value);

}  // namespace answers
