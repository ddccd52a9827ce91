#pragma once
// The table-driven machinery behind record_io.h. Only the source files that define a record's
// key table include this.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/record_io.h"
#include "float_text/float_text.h"

namespace app::record {

using Out = nlohmann::ordered_json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A record's keys: specialise with `static constexpr std::array list = {field<&R::x>("x"), ...};`
// in the order the record is written.
template <class R>
struct Fields;

// An enumeration's stored names: specialise with
//   static std::optional<E> parse(std::string_view name);
//   static std::string_view name(E value);
template <class E>
struct EnumForms;

// EnumForms for names held in an array indexed by the enumerator.
template <class E, const auto& Names>
struct NamesArray {
    static std::optional<E> parse(std::string_view name) {
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (name == Names[i]) return E(i);
        return std::nullopt;
    }
    static std::string_view name(E value) { return Names[std::size_t(value)]; }
};

template <class R>
struct Field {
    std::string_view key;
    bool required;
    void (*read)(const json::Value&, R&);
    Out (*write)(const R&, FloatStyle);
};

template <class T>
struct Codec;

template <class R>
concept Record = requires {
    Fields<R>::list;
};

// --- scalars -----------------------------------------------------------------------------------

template <>
struct Codec<bool> {
    static bool read(const json::Value& v) {
        if (auto* b = v.get<bool>()) return *b;
        throw ReadError("expected true or false");
    }
    static Out write(bool v, FloatStyle) { return v; }
};

template <>
struct Codec<std::string> {
    static std::string read(const json::Value& v) {
        if (auto* s = v.get<std::string>()) return *s;
        throw ReadError("expected a string");
    }
    static Out write(const std::string& v, FloatStyle) { return v; }
};

template <class U>
requires(std::is_unsigned_v<U> && !std::is_same_v<U, bool>) struct Codec<U> {
    static U read(const json::Value& v) {
        auto* n = v.get<std::uint64_t>();
        if (!n) throw ReadError("expected a whole number that is not negative");
        if (*n > std::numeric_limits<U>::max())
            throw ReadError("number above " + std::to_string(std::numeric_limits<U>::max()));
        return U(*n);
    }
    static Out write(U v, FloatStyle) { return std::uint64_t(v); }
};

template <>
struct Codec<float> {
    // Out of the 32-bit range reads as infinity; the field replaces it by its default.
    static float read(const json::Value& v) {
        if (auto* d = v.get<double>()) return float(*d);
        if (auto* u = v.get<std::uint64_t>()) return float(*u);
        if (auto* i = v.get<json::Negative>()) return float(i->value);
        throw ReadError("expected a number");
    }
    static Out write(float v, FloatStyle style) {
        if (!std::isfinite(v)) v = 0;  // last guard; fields substitute their default before this
        return style == FloatStyle::Shortest ? shortest_double(v) : double(v);
    }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static E read(const json::Value& v) {
        // "Name", or {"Name": null}.
        const std::string* name = v.get<std::string>();
        if (auto* obj = v.get<json::Object>(); obj && obj->size() == 1 && obj->front().second.is_null())
            name = &obj->front().first;
        if (!name) throw ReadError("expected a name");
        if (auto value = EnumForms<E>::parse(*name)) return *value;
        throw ReadError("unknown name \"" + *name + "\"");
    }
    static Out write(E v, FloatStyle) { return std::string(EnumForms<E>::name(v)); }
};

// --- containers --------------------------------------------------------------------------------

template <class T>
struct Codec<std::optional<T>> {
    static std::optional<T> read(const json::Value& v) {
        if (v.is_null()) return std::nullopt;
        return Codec<T>::read(v);
    }
    static Out write(const std::optional<T>& v, FloatStyle s) { return v ? Codec<T>::write(*v, s) : Out(nullptr); }
};

inline const json::Array& expect_array(const json::Value& v) {
    if (auto* a = v.get<json::Array>()) return *a;
    throw ReadError("expected an array");
}

template <class T>
struct Codec<std::vector<T>> {
    static std::vector<T> read(const json::Value& v) {
        const auto& items = expect_array(v);
        std::vector<T> out;
        out.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            try {
                out.push_back(Codec<T>::read(items[i]));
            } catch (const ReadError& e) {
                throw ReadError("[" + std::to_string(i) + "] " + e.what());
            }
        }
        return out;
    }
    static Out write(const std::vector<T>& v, FloatStyle s) {
        Out out = Out::array();
        for (const auto& item : v) out.push_back(Codec<T>::write(item, s));
        return out;
    }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    static std::array<T, N> read(const json::Value& v) {
        const auto& items = expect_array(v);
        if (items.size() != N) throw ReadError("expected " + std::to_string(N) + " values");
        std::array<T, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = Codec<T>::read(items[i]);
        return out;
    }
    static Out write(const std::array<T, N>& v, FloatStyle s) {
        Out out = Out::array();
        for (const auto& item : v) out.push_back(Codec<T>::write(item, s));
        return out;
    }
};

// A map with text keys (not a record): a repeated key keeps its last value.
template <class T>
struct Codec<std::map<std::string, T>> {
    static std::map<std::string, T> read(const json::Value& v) {
        auto* obj = v.get<json::Object>();
        if (!obj) throw ReadError("expected an object");
        std::map<std::string, T> out;
        for (const auto& [k, item] : *obj) out[k] = Codec<T>::read(item);
        return out;
    }
    static Out write(const std::map<std::string, T>& v, FloatStyle s) {
        Out out = Out::object();
        for (const auto& [k, item] : v) out[k] = Codec<T>::write(item, s);
        return out;
    }
};

// --- records -----------------------------------------------------------------------------------

template <Record R>
struct Codec<R> {
    static R read(const json::Value& v) {
        const auto& fields = Fields<R>::list;
        R out{};
        if (auto* obj = v.get<json::Object>()) {
            std::array<bool, Fields<R>::list.size()> seen{};
            std::unordered_set<std::string_view> unknown;
            for (const auto& [key, item] : *obj) {
                std::size_t i = 0;
                while (i < fields.size() && fields[i].key != key) ++i;
                if (i == fields.size()) {
                    if (!unknown.insert(key).second) throw ReadError("\"" + key + "\" given twice");
                    continue;
                }
                if (seen[i]) throw ReadError("\"" + key + "\" given twice");
                seen[i] = true;
                read_field(fields[i], item, out);
            }
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].required && !seen[i])
                    throw ReadError("\"" + std::string(fields[i].key) + "\" is missing");
            return out;
        }
        if (auto* arr = v.get<json::Array>()) {
            if (arr->size() > fields.size()) throw ReadError("more values than keys");
            for (std::size_t i = arr->size(); i < fields.size(); ++i)
                if (fields[i].required) throw ReadError("\"" + std::string(fields[i].key) + "\" is missing");
            for (std::size_t i = 0; i < arr->size(); ++i) read_field(fields[i], (*arr)[i], out);
            return out;
        }
        throw ReadError("expected an object");
    }

    static Out write(const R& r, FloatStyle s) {
        Out out = Out::object();
        auto& members = out.template get_ref<Out::object_t&>();
        // Members are (const key, value) pairs, which a growing vector copies rather than moves:
        // room for all of them up front keeps nested records from being copied again and again.
        members.reserve(Fields<R>::list.size());
        // Keys are unique by construction, so skip the ordered map's search on insert.
        for (const auto& f : Fields<R>::list) members.emplace_back(std::string(f.key), f.write(r, s));
        return out;
    }

private:
    static void read_field(const Field<R>& f, const json::Value& item, R& out) {
        try {
            f.read(item, out);
        } catch (const ReadError& e) {
            throw ReadError("\"" + std::string(f.key) + "\": " + e.what());
        }
    }
};

template <class>
struct MemberTraits;
template <class R, class T>
struct MemberTraits<T R::*> {
    using record = R;
    using type = T;
};

// One key of a record, bound to its member. A float that is not finite, read or written, is
// replaced by the member's default so that no file ever holds (or loads) one.
template <auto M>
constexpr Field<typename MemberTraits<decltype(M)>::record> field(std::string_view key, bool required = false) {
    using R = typename MemberTraits<decltype(M)>::record;
    using T = typename MemberTraits<decltype(M)>::type;
    return {key, required,
            [](const json::Value& v, R& r) {
                if constexpr (std::is_same_v<T, float>) {
                    float f = Codec<float>::read(v);
                    r.*M = std::isfinite(f) ? f : R{}.*M;
                } else {
                    r.*M = Codec<T>::read(v);
                }
            },
            [](const R& r, FloatStyle s) -> Out {
                if constexpr (std::is_same_v<T, float>) {
                    float f = r.*M;
                    return Codec<float>::write(std::isfinite(f) ? f : R{}.*M, s);
                } else {
                    return Codec<T>::write(r.*M, s);
                }
            }};
}

constexpr bool kRequired = true;

// A number as a ranged key keeps it: the nearest end of [Lo, Hi]; a float that is not finite takes
// the member's default, as in any other float key.
// The ends are named constants, by reference: not every compiler takes a float as a template value.
template <auto M, const auto& Lo, const auto& Hi>
typename MemberTraits<decltype(M)>::type in_range(typename MemberTraits<decltype(M)>::type v) {
    using R = typename MemberTraits<decltype(M)>::record;
    if constexpr (std::is_floating_point_v<decltype(v)>)
        if (!std::isfinite(v)) return R{}.*M;
    return std::clamp(v, Lo, Hi);
}

// A number key kept within [Lo, Hi], read or written (in_range). The value's type is read as
// strictly as any other key's: only the range is forgiven.
template <auto M, const auto& Lo, const auto& Hi>
constexpr Field<typename MemberTraits<decltype(M)>::record> ranged(std::string_view key) {
    using R = typename MemberTraits<decltype(M)>::record;
    using T = typename MemberTraits<decltype(M)>::type;
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(Lo)>, T>);
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(Hi)>, T>);
    static_assert(Lo <= Hi);
    return {key, false, [](const json::Value& v, R& r) { r.*M = in_range<M, Lo, Hi>(Codec<T>::read(v)); },
            [](const R& r, FloatStyle s) -> Out { return Codec<T>::write(in_range<M, Lo, Hi>(r.*M), s); }};
}

// `text` cut to at most `cap` bytes, before a character that would not fit whole.
inline std::string_view cut_text(std::string_view text, std::size_t cap) {
    if (text.size() <= cap) return text;
    std::size_t end = cap;
    // Back to the first byte of the character the cut falls in (UTF-8 has at most three after it).
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    return text.substr(0, end);
}

// A text key kept to at most `Cap` bytes, read or written: a longer value is cut (cut_text), and
// the reading never copies more than the part kept.
template <auto M, std::size_t Cap>
constexpr Field<typename MemberTraits<decltype(M)>::record> capped_text(std::string_view key) {
    using R = typename MemberTraits<decltype(M)>::record;
    static_assert(std::is_same_v<typename MemberTraits<decltype(M)>::type, std::string>);
    return {key, false,
            [](const json::Value& v, R& r) {
                const std::string* s = v.get<std::string>();
                if (!s) throw ReadError("expected a string");
                r.*M = std::string(cut_text(*s, Cap));
            },
            [](const R& r, FloatStyle s) -> Out { return Codec<std::string>::write(std::string(cut_text(r.*M, Cap)), s); }};
}

// --- the public entry points, instantiated per record with QUILLMESH_RECORD_IO(R) ----------------

template <class R>
std::optional<R> read_value(const json::Value& value, std::string* error) {
    try {
        return Codec<R>::read(value);
    } catch (const ReadError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

template <class R>
std::optional<R> read_text(std::string_view text, std::string* error) {
    auto value = json::parse(text, error);
    if (!value) return std::nullopt;
    return read_value<R>(*value, error);
}

template <class R>
Out to_json(const R& record, FloatStyle style) {
    return Codec<R>::write(record, style);
}

template <class R>
std::string write_pretty(const R& record) {
    // Text that is not valid UTF-8 (a title from a misbehaving program) is written with U+FFFD
    // rather than failing the save.
    return to_json(record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app::record

#define QUILLMESH_RECORD_IO(R)                                                                   \
    template std::optional<R> app::record::read_value<R>(const app::json::Value&, std::string*); \
    template std::optional<R> app::record::read_text<R>(std::string_view, std::string*);         \
    template nlohmann::ordered_json app::record::to_json<R>(const R&, app::record::FloatStyle);  \
    template std::string app::record::write_pretty<R>(const R&)
