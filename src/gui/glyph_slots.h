#pragma once
// ImGui's text is 16 bits wide: a character past U+FFFF reaches its fonts as U+FFFD. Such a
// character (and any of the private-use block, whose code points serve here) is drawn through a
// slot: a private-use code point that stands for it in every font of the process. The glyph cache
// puts its glyph there, and ImGui's text decoding (gui/imgui_text.cpp) hands ImGui the slot.
#include <imgui.h>

#include <optional>

namespace gui {

// True for the characters that are drawn through a slot.
bool needs_slot(char32_t c);
// What ImGui's font holds `c` as: `c` itself, its slot (made on first use), or U+FFFD when the
// character is not Unicode or every slot is taken.
ImWchar imgui_char(char32_t c);
// The slot of a character that has one.
std::optional<ImWchar> slot_of(char32_t c);
// The character ImGui's `w` stands for: the one a slot was made for, else `w` itself.
char32_t char_of(ImWchar w);

}  // namespace gui
