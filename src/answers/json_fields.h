#pragma once
// Reading single fields of an agent's JSON lines, where any field may be missing or of another type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The string value of a JSON object's top-level "type" member, found by skimming the line
// without parsing it: most of an agent's lines (request shapes, attachments, tool output) are of
// kinds no reader here takes. None when that is not certain: not an object, no such member or one
// that is not a plain string, an escape in a key at the top level. Says nothing of whether the
// line is valid JSON.
std::optional<std::string_view> plain_type(std::string_view line);

}  // namespace answers
