#pragma once
// A parsed JSON document as the strict record readers see it. Objects keep their members in file
// order, duplicates included, so a reader can refuse a key given twice; numbers keep whether
// they were written as whole numbers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace app::json {

struct Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

// Whole numbers are Unsigned when not negative, Negative otherwise; anything with a fraction or
// an exponent, or too large for 64 bits, is Float.
struct Negative {
    std::int64_t value;
};

struct Value {
    using Data = std::variant<std::nullptr_t, bool, std::uint64_t, Negative, double, std::string, Array, Object>;
    // The special members are defined below, where Value is complete: a recursive variant's
    // members cannot be checked inside its own class (clang with libstdc++).
    Value();
    Value(Data d);
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Data data;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&data);
    }
};

inline Value::Value() = default;
inline Value::Value(Data d) : data(std::move(d)) {}
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;

// Nesting deeper than this fails the parse; our files nest about six levels.
inline constexpr std::size_t kMaxDepth = 128;

// Parses one JSON value with nothing but white space around it. Strings must be valid UTF-8.
// On failure returns none and, when asked, the reason.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);

// The same document from a value nlohmann already holds (its objects cannot repeat keys).
// Fails (none) beyond kMaxDepth.
std::optional<Value> from_nlohmann(const nlohmann::json& value);

}  // namespace app::json
