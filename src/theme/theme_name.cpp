/*
 * Converts between ThemeName and its two texts: the stored form used in settings files and the
 * label shown in the window. Both are looked up in one table indexed by the enum value.
 * read_theme_name accepts a JSON string, or an object with exactly one key and a null value. On
 * failure it returns an error sentence that lists every stored form.
 */
#include "theme/theme_name.h"

#include <nlohmann/json.hpp>

namespace theme {

namespace {

struct Names {
    std::string_view stored;
    std::string_view label;
};

// Indexed by the enum value, so the order must match ThemeName. Doors98 is the only entry whose
// label differs from its stored form.
constexpr Names kNames[] = {
    {"Dark", "Dark"},   {"Purple", "Purple"}, {"Copper", "Copper"}, {"Forest", "Forest"},    {"Ocean", "Ocean"},
    {"Light", "Light"}, {"Paper", "Paper"},   {"Sky", "Sky"},       {"Doors98", "Doors 98"},
};

// Builds the quoted, comma-separated list used in error text: "Dark", "Purple", and so on up to
// "Doors98".
std::string expected_forms() {
    std::string list;
    for (const Names& n : kNames) {
        if (!list.empty()) list += ", ";
        list += '"';
        list += n.stored;
        list += '"';
    }
    return list;
}

ThemeNameRead from_stored(std::string_view text) {
    if (auto name = theme_name_of(text)) return {name, {}};
    return {std::nullopt, "unknown variant \"" + std::string(text) + "\", expected one of " + expected_forms()};
}

}  // namespace

std::string_view stored_form(ThemeName name) { return kNames[std::size_t(name)].stored; }

std::string_view label(ThemeName name) { return kNames[std::size_t(name)].label; }

// Linear search in list order. Matching is exact, so "dark" or " Dark" give no name.
std::optional<ThemeName> theme_name_of(std::string_view stored) {
    for (ThemeName name : kAllThemeNames)
        if (stored_form(name) == stored) return name;
    return std::nullopt;
}

ThemeNameRead read_theme_name(const nlohmann::json& value) {
    if (value.is_string()) return from_stored(value.get_ref<const std::string&>());
    // Accepts the single-key form, for example {"Sky": null}. {} is refused with "invalid length
    // 0", and {"Sky": 1} is refused with "invalid type: number, expected null".
    if (value.is_object()) {
        if (value.size() != 1)
            return {std::nullopt,
                    "invalid length " + std::to_string(value.size()) + ", expected an object with exactly one key"};
        auto entry = value.begin();
        if (!entry.value().is_null())
            return {std::nullopt, std::string("invalid type: ") + entry.value().type_name() + ", expected null"};
        return from_stored(entry.key());
    }
    return {std::nullopt, std::string("invalid type: ") + value.type_name() + ", expected a theme name"};
}

nlohmann::json write_theme_name(ThemeName name) { return std::string(stored_form(name)); }

}  // namespace theme
