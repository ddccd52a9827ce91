#pragma once
// The nine themes by name, as the settings store them and as the window labels them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace theme {

enum class ThemeName : std::uint8_t { Dark, Purple, Copper, Forest, Ocean, Light, Paper, Sky, Doors98 };

// In the order the skin lists show them.
inline constexpr std::array<ThemeName, 9> kAllThemeNames = {
    ThemeName::Dark,  ThemeName::Purple, ThemeName::Copper, ThemeName::Forest,  ThemeName::Ocean,
    ThemeName::Light, ThemeName::Paper,  ThemeName::Sky,    ThemeName::Doors98,
};

// "Doors98": the form written to files.
std::string_view stored_form(ThemeName name);
// "Doors 98": the form shown to the user.
std::string_view label(ThemeName name);
// Exact, case-sensitive match of a stored form.
std::optional<ThemeName> theme_name_of(std::string_view stored);

// A read either gives the name or the reason the value was refused.
struct ThemeNameRead {
    std::optional<ThemeName> name;
    std::string error;
};

// Takes a JSON string holding a stored form, or a one-key object whose key is a stored form and
// whose value is null.
ThemeNameRead read_theme_name(const nlohmann::json& value);
// The stored form as a JSON string.
nlohmann::json write_theme_name(ThemeName name);

}  // namespace theme
