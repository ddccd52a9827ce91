#pragma once
// The user's font names turned into the program's font set.
#include <optional>
#include <string>

#include "gui/fonts.h"

namespace entry {

// Font data for one of the names the settings offer; none for any other name ("Default" included)
// or when the font is not installed.
std::optional<gui::FontData> font_choice(const std::string& name);

// The whole set: the chosen or pixel font first, then the built-in fonts, then the fallbacks.
gui::FontSet font_set_for(bool retro, const std::string& ui_font, const std::string& term_font);
// Its terminal faces without the fallbacks: what a terminal's cell is measured in.
gui::FontSet terminal_fonts(const std::string& term_font);

// Builds the set and installs it in the given ImGui context.
void load_fonts_for(ImGuiContext* ctx, bool retro, const std::string& ui_font, const std::string& term_font);

}  // namespace entry
