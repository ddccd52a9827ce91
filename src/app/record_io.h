#pragma once
// Reading and writing the saved records (state file, settings, board) as JSON. Each record type
// instantiates these in its own source file.
//
// Reading is strict and all-or-nothing: an object, or an array of the values by position; keys
// outside the record are skipped with their values; a key given twice, a missing required key, a
// value of the wrong type or out of range, or null where the record does not allow it fails the
// whole read. Floats that are not finite never leave or enter a record: they become the key's
// default.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "json_value/json_value.h"

namespace app::record {

enum class FloatStyle {
    Shortest,  // the shortest text that reads back as the same 32-bit value (files)
    Widened,   // the 32-bit value widened to 64 bits (the shared-settings map)
};

template <class R>
std::optional<R> read_value(const json::Value& value, std::string* error = nullptr);

template <class R>
std::optional<R> read_text(std::string_view text, std::string* error = nullptr);

template <class R>
nlohmann::ordered_json to_json(const R& record, FloatStyle style = FloatStyle::Shortest);

// Two spaces of indentation, keys in record order, no newline after the last brace.
template <class R>
std::string write_pretty(const R& record);

}  // namespace app::record
