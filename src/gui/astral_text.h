#pragma once
// Text that may hold characters past U+FFFF (emoji and other astral-plane characters), which
// ImGui's 16-bit text turns into U+FFFD: those are drawn from the glyph cache by hand, the rest
// by ImGui. Text without them goes straight to ImGui.
#include <string_view>

#include <imgui.h>

namespace gui {

ImVec2 text_size(ImFont* font, float size, std::string_view text);
void draw_text(ImDrawList* dl, ImFont* font, float size, ImVec2 pos, ImU32 color, std::string_view text);

}  // namespace gui
