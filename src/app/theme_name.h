#pragma once
// The nine skins by name. The theme module gives each its colours; the settings store the name.
#include <array>
#include <cstdint>
#include <string_view>

namespace theme {

enum class ThemeName : std::uint8_t { Dark, Purple, Copper, Forest, Ocean, Light, Paper, Sky, Doors98 };

// The stored names, indexed by the enumerator.
inline constexpr std::array<std::string_view, 9> kThemeNames = {
    "Dark", "Purple", "Copper", "Forest", "Ocean", "Light", "Paper", "Sky", "Doors98"};

}  // namespace theme
