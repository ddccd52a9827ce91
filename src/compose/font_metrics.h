#pragma once
// The box's font as the layout sees it: advance widths at a size.
#include <imgui.h>

#include "compose/layout.h"
#include "gui/glyph_slots.h"

namespace compose {

// The character as ImGui's font holds it (past U+FFFF in a slot).
inline ImWchar painter_char(char32_t c) { return gui::imgui_char(c); }

// Widths of `font` drawn at `size` (it may be rasterised at another size: a stand-in or a zoom).
inline Advance font_advance(const ImFont* font, float size) {
    float scale = size / font->FontSize;
    return [font, scale](char32_t c) { return font->GetCharAdvance(painter_char(c)) * scale; };
}

}  // namespace compose
