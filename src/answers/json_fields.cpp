#include "answers/json_fields.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "codex/codex.h"

namespace answers {

namespace {
// Past this a number of seconds is no time of this world (and its ms would overflow).
constexpr std::uint64_t kLastSecond = 253'402'300'799;  // 9999-12-31
}  // namespace

const nlohmann::json* member(const nlohmann::json* object, const char* key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

std::string string_of(const nlohmann::json* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::uint64_t time_of(const nlohmann::json* value) {
    return value && value->is_string() ? codex::parse_ts(value->get_ref<const std::string&>()) : 0;
}

std::uint64_t seconds_as_ms(const nlohmann::json* value) {
    if (!value) return 0;
    std::uint64_t seconds = 0;
    if (value->is_number_unsigned()) {
        seconds = value->get<std::uint64_t>();
    } else if (value->is_number_integer()) {
        return 0;  // negative
    } else if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!(d > 0) || d > double(kLastSecond)) return 0;
        seconds = std::uint64_t(std::llround(d));
    } else if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
        if (ec != std::errc() || end != s.data() + s.size()) return 0;
    } else {
        return 0;
    }
    return seconds > kLastSecond ? 0 : seconds * 1000;
}

}  // namespace answers
