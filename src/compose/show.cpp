// Drawing the message box: background, placeholder or text rows, caret, clicks, send control.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "bidi/bidi.h"
#include "compose/caret.h"
#include "compose/compose.h"
#include "compose/direction.h"
#include "compose/font_metrics.h"
#include "compose/layout.h"
#include "compose/send_control.h"
#include "gui/fonts.h"
#include "gui/glyph_cache.h"
#include "gui/repaint.h"
#include "theme/paint.h"
#include "theme/theme.h"
#include "utf8_text/utf8_text.h"

namespace compose {

namespace {

// A long hint stops at the wrap width rather than running under the send control.
void draw_placeholder(ImDrawList* dl, const ShowArgs& a, const Layout& layout, ImVec2 origin) {
    // The hint's own first strong character picks the side: right-to-left text is right-aligned at
    // the wrap width's edge.
    bool rtl = is_rtl_line(utf8_text::decode(a.placeholder));
    ImVec2 anchor{rtl ? origin.x + layout.wrap_width : origin.x, origin.y + a.font_size / 2};
    dl->PushClipRect({origin.x, origin.y}, {origin.x + layout.wrap_width, origin.y + layout.height}, true);
    theme::text(dl, anchor, rtl ? theme::Align::Right : theme::Align::Left, bidi::display_string(a.placeholder),
                a.font_size, a.theme.text_faint);
    dl->PopClipRect();
}

void draw_rows(ImDrawList* dl, ImFont* font, const ShowArgs& a, const Layout& layout, ImVec2 origin) {
    ImU32 ink = a.theme.text.to_imgui();
    std::size_t last = std::min(layout.first_visible + layout.visible, layout.rows.size());
    // Row y counts from the first row, so the scrolled-off height is subtracted to draw the first
    // visible row at the top.
    float scrolled = layout.line_height * float(layout.first_visible);
    for (std::size_t k = layout.first_visible; k < last; ++k) {
        const Line& row = layout.rows[k];
        for (const Glyph& g : row.glyphs) {
            // Whitespace is not drawn, but its advance is already counted in the x of later
            // glyphs.
            if (utf8_text::is_white_space(g.ch)) continue;
            // Brackets in right-to-left runs are drawn mirrored so they still open and close the
            // right way.
            char32_t c = g.rtl ? bidi::mirrored_bracket(g.ch) : g.ch;
            font->RenderChar(dl, a.font_size, {origin.x + g.x, origin.y + row.y - scrolled}, ink, painter_char(c));
        }
    }
}

void draw_caret(ImDrawList* dl, const ShowArgs& a, const Layout& layout, ImVec2 origin) {
    float x = origin.x + layout.caret_x();
    // lay_out keeps the cursor's row within the visible rows, so this difference does not go
    // negative.
    float top = origin.y + layout.line_height * float(layout.cursor_row - layout.first_visible);
    // The caret is 1.5 wide and runs from 1 below the row's top to 3 above its bottom.
    theme::fill_rect(dl, {x - 0.75f, top + 1, x + 0.75f, top + layout.line_height - 3}, a.theme.accent);
}

}  // namespace

// Lays out, handles a click, stores the scroll, then draws. The font size doubles as the row
// height for layout.
Shown Compose::show(const ShowArgs& a) {
    ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, a.font_size);
    gui::GlyphCache::of_current().want(font, text);
    Advance advance = font_advance(font, a.font_size);
    Layout layout = lay_out(text, cursor, first_row, large, a.width, a.font_size, advance);
    gui::Rect box{a.left, a.top, a.left + a.width, a.top + layout.height};
    ImVec2 origin{box.x0 + layout.h_inset, box.y0 + layout.v_inset};

    // Clicks: the box is one item under its widget id.
    Shown out;
    out.height = layout.height;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiID id = window->GetID(a.id.data(), a.id.data() + a.id.size());
    ImRect bb(box.x0, box.y0, box.x1, box.y1);
    bool held = false;
    // With PressedOnClick, the click registers on the mouse press, not the release.
    if (ImGui::ItemAdd(bb, id))
        out.clicked = ImGui::ButtonBehavior(bb, id, &out.hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (out.clicked) {
        ImVec2 at = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
        out.click_x = at.x;
        out.click_y = at.y;
        // The click is turned into a text position relative to the text origin. The layout is then
        // redone, keeping the current top row, so the caret and drawing use the new cursor.
        cursor = layout.index_at(at.x - origin.x, at.y - origin.y);
        layout = lay_out(text, cursor, layout.first_visible, large, a.width, a.font_size, advance);
    }
    // Stored so the next frame keeps the same top row until the cursor's row leaves the view.
    first_row = layout.first_visible;

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The clip reaches 1 beyond the box so the 1-wide outline is not cut off.
    dl->PushClipRect({box.x0 - 1, box.y0 - 1}, {box.x1 + 1, box.y1 + 1}, true);
    const theme::Theme& t = a.theme;
    float radius = t.retro ? 0.0f : large ? 14.0f : 6.0f;
    theme::fill_rect(dl, box, t.surface, radius);
    theme::outline_rect(dl, box, a.focused ? t.accent : t.border, radius, 1.0f);
    if (text.empty())
        draw_placeholder(dl, a, layout, origin);
    else
        draw_rows(dl, font, a, layout, origin);
    if (a.focused) {
        // A negative `now` means the caller gave no clock, so ImGui's time is used.
        double now = a.now >= 0 ? a.now : ImGui::GetTime();
        // Zero marks a caret that has not started blinking; the first focused frame starts it.
        if (blink_since == 0) blink_since = now;
        // Blinking lasts kCaretBlinkSeconds. After that, the caret stays drawn and no more
        // repaints are asked for.
        const double blinking_left = blink_since + kCaretBlinkSeconds - now;
        if (blinking_left > 0 && a.repaint)
            a.repaint->animate_after(
                std::uint64_t(std::min(until_caret_toggles(blink_since, now), blinking_left) * 1000) + 1);
        if (blinking_left <= 0 || caret_on(blink_since, now)) draw_caret(dl, a, layout, origin);
    } else {
        blink_since = 0;  // the focus comes back with a blinking caret
    }
    // The control is active only when sendable() holds; the live pointer position drives the large
    // button's darkening.
    draw_send_control(dl, box, large, sendable(), ImGui::GetIO().MousePos, t);
    dl->PopClipRect();
    return out;
}

}  // namespace compose
