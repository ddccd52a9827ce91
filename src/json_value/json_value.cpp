/*
 * Turns JSON text or an nlohmann value into Value trees. Text goes through nlohmann's SAX parser
 * into Builder, which keeps a stack of open containers and adds each finished value to the one on
 * top. Members are appended in the order met, so a repeated key stays as two members. Ready-made
 * nlohmann values are walked recursively by convert instead. Both paths refuse deep nesting and
 * store non-negative whole numbers as uint64_t.
 */
#include "json_value/json_value.h"

#include <nlohmann/json.hpp>

namespace app::json {

namespace {

// Builds a Value from nlohmann's SAX events. The parser itself keeps no recursion; the depth cap
// keeps ours (and the destructor of the tree) bounded too.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<Value> result;
    std::string error;

    bool null() override { return put(Value{nullptr}); }
    bool boolean(bool v) override { return put(Value{v}); }
    bool number_integer(number_integer_t v) override {
        // Non-negative integers become uint64_t, so 5 read as signed and 5 read as unsigned end up
        // as the same alternative.
        return v >= 0 ? put(Value{std::uint64_t(v)}) : put(Value{Negative{v}});
    }
    bool number_unsigned(number_unsigned_t v) override { return put(Value{std::uint64_t(v)}); }
    bool number_float(number_float_t v, const string_t&) override { return put(Value{double(v)}); }
    bool string(string_t& v) override { return put(Value{std::move(v)}); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(Value{Object{}}); }
    // The key waits here until put files the member's value under it, or until open carries it
    // into the Open entry when the value is a container.
    bool key(string_t& k) override {
        pending_key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value{Array{}}); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        return fail(ex.what());
    }

private:
    struct Open {
        Value value;
        std::string key;  // the key this container goes under in its parent object
    };
    std::vector<Open> stack_;
    std::string pending_key_;

    bool fail(std::string why) {
        // Keeps the first reason; returning false stops the parse.
        if (error.empty()) error = std::move(why);
        return false;
    }

    bool put(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Value& top = stack_.back().value;
        // pending_key_ is moved from, so each key is used once; an array leaves it untouched.
        if (auto* obj = std::get_if<Object>(&top.data))
            obj->emplace_back(std::move(pending_key_), std::move(v));
        else
            std::get<Array>(top.data).push_back(std::move(v));
        return true;
    }

    bool open(Value v) {
        // Counts open containers, so with kMaxDepth 128 the 129th nested array or object fails.
        if (stack_.size() >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
        stack_.push_back(Open{std::move(v), std::move(pending_key_)});
        return true;
    }

    bool close() {
        // The container's own key becomes pending_key_ again so that put files it under that key
        // in its parent. For {"a":{"b":1}}, "a" is saved in the Open entry, "b" is used up inside,
        // and "a" is restored here.
        Open done = std::move(stack_.back());
        stack_.pop_back();
        pending_key_ = std::move(done.key);
        return put(std::move(done.value));
    }
};

std::optional<Value> convert(const nlohmann::json& j, std::size_t depth) {
    using T = nlohmann::json::value_t;
    switch (j.type()) {
        case T::null:
            return Value{nullptr};
        case T::boolean:
            return Value{j.get<bool>()};
        case T::number_unsigned:
            return Value{j.get<std::uint64_t>()};
        case T::number_integer: {
            auto v = j.get<std::int64_t>();
            return v >= 0 ? Value{std::uint64_t(v)} : Value{Negative{v}};
        }
        case T::number_float:
            return Value{j.get<double>()};
        case T::string:
            return Value{j.get<std::string>()};
        case T::array:
        case T::object: {
            // depth counts the containers above this one, so, as in Builder, the 129th level
            // fails.
            if (depth >= kMaxDepth) return std::nullopt;
            if (j.is_array()) {
                Array out;
                for (const auto& item : j) {
                    auto v = convert(item, depth + 1);
                    if (!v) return std::nullopt;
                    out.push_back(std::move(*v));
                }
                return Value{std::move(out)};
            }
            Object out;
            for (const auto& [k, item] : j.items()) {
                auto v = convert(item, depth + 1);
                if (!v) return std::nullopt;
                out.emplace_back(k, std::move(*v));
            }
            return Value{std::move(out)};
        }
        default:
            return std::nullopt;  // binary and discarded values have no JSON text
    }
}

}  // namespace

std::optional<Value> parse(std::string_view text, std::string* error) {
    Builder builder;
    // Strict mode (true) makes any text after the value an error.
    bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    // A refusal by the builder or the parser, or a parse that produced no value, reports the first
    // recorded reason or a generic one.
    if (!ok || !builder.result) {
        if (error) *error = builder.error.empty() ? "not a JSON document" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
}

std::optional<Value> from_nlohmann(const nlohmann::json& value) { return convert(value, 0); }

}  // namespace app::json
