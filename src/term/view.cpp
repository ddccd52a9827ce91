// The terminal widget: fits the grid to the pane, handles the pointer and paints the screen.
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "gui/fonts.h"
#include "gui/layout.h"
#include "term/colors.h"
#include "term/painter.h"
#include "term/pointer.h"
#include "term/terminal.h"
#include "theme/theme.h"

namespace term {

namespace {

// Point size of the scrollback notice's text.
constexpr float kNoticeSize = 11;

ImFont* font_at(gui::Family family, float size) {
    // Falls back to ImGui's current font when the font set has none for this family and size.
    ImFont* font = gui::Fonts::of_current().get(family, size);
    return font ? font : ImGui::GetFont();
}

CellSize measure_cell(ImFont* font, float font_size) {
    // Measures the width of "M" at the given size; Terminal::cell_of turns it into a cell.
    return Terminal::cell_of(font->CalcTextSizeA(font_size, FLT_MAX, 0, "M").x, font_size);
}

// Clamps a pixel size into uint16_t: negatives give 0 and values above 65535 give 65535. For
// example, 8 × 200 gives 1600.
uint16_t capped(float v) { return uint16_t(std::min(std::max(v, 0.0f), 65535.0f)); }

gui::Modifiers held_modifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    gui::Modifiers m;
    m.shift = io.KeyShift;
    m.ctrl = io.KeyCtrl;
    m.alt = io.KeyAlt;
    m.super = io.KeySuper;
    return m;
}

void draw_cursor(ImDrawList* dl, const TextArea& area, CursorPos cursor, bool focused, const theme::Theme& theme,
                 const Palette& palette) {
    // Top-left corner of the cursor's cell, one cell from the area's whole-pixel origin per column
    // and per row.
    ImVec2 a(area.left + area.cell_width * float(cursor.col), area.top + area.cell_height * float(cursor.row));
    ImVec2 b(a.x + area.cell_width, a.y + area.cell_height);
    // The interface's text colour shows on the terminal only when both are light or both are dark:
    // the retro skin's black text would vanish on its black terminal, where the terminal's own
    // text colour shows.
    const gui::Color ink = palette.light == theme.light ? theme.text : theme.term_fg;
    // A focused terminal gets a filled block at 55% of the ink colour; an unfocused one gets a
    // faint one-pixel outline.
    if (focused)
        dl->AddRectFilled(a, b, ink.scaled(0.55f).to_imgui(), 1.0f);
    else
        dl->AddRect(a, b, theme.text_faint.to_imgui(), 1.0f, 0, 1.0f);
}

void draw_scrollback_notice(ImDrawList* dl, const gui::Rect& widget, size_t lines, const theme::Theme& theme) {
    std::string text = "↑ " + std::to_string(lines) + " lines up · type to return";
    ImFont* font = font_at(gui::Family::Proportional, kNoticeSize);
    ImVec2 size = font->CalcTextSizeA(kNoticeSize, FLT_MAX, 0, text.c_str());
    // Top-right corner of the widget, 10 px in from the right edge and 8 px down, on a rounded box
    // with 4 px of padding.
    ImVec2 at(widget.x1 - 10 - size.x, widget.y0 + 8);
    dl->AddRectFilled(ImVec2(at.x - 4, at.y - 4), ImVec2(at.x + size.x + 4, at.y + size.y + 4),
                      theme.hover.scaled(0.95f).to_imgui(), 4.0f);
    dl->AddText(font, kNoticeSize, at, theme.text.to_imgui(), text.c_str());
}

}  // namespace

// Width of "M"; height 1.08 rows, in whole points.
CellSize Terminal::cell_of(float m_width, float font_size) {
    // Both sides are at least 1. For example, font size 14 gives a height of round(15.12) = 15.
    return {std::max(1.0f, m_width), std::max(1.0f, std::round(font_size * 1.08f))};
}

CellSize Terminal::cell_for(float font_size) {
    return measure_cell(font_at(gui::Family::Monospace, font_size), font_size);
}

GridSize Terminal::grid_for(const gui::Rect& rect, CellSize cell) {
    // Uses the same fit as show_with_id, so a grid sized in advance matches the one the widget
    // will show.
    TextArea area = TextArea::fit(rect, cell.width, cell.height);
    return {area.rows, area.cols};
}

ViewResponse Terminal::show_with_id(gui::FrameInput& input, const gui::Rect& rect, const theme::Theme& theme,
                                    bool right_to_left, bool focused, const std::string& id, float font_size,
                                    bool background_painted) {
    mark_shown();
    paste_arrivals();
    ImFont* font = font_at(gui::Family::Monospace, font_size);
    // Measured again each frame, so a change of font size reaches the grid in the same frame.
    cell_size = measure_cell(font, font_size);
    TextArea area = TextArea::fit(rect, cell_size.width, cell_size.height);
    // Resizes only when the fitted rows or columns differ, passing the pixel size as cells times
    // count.
    if (area.rows != rows || area.cols != cols)
        resize(area.rows, area.cols, capped(cell_size.width * area.cols), capped(cell_size.height * area.rows));

    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    // The invisible button covers the whole pane, at least 1 × 1, so ImGui reports hover and press
    // for all three mouse buttons.
    ImGui::InvisibleButton(
        id.c_str(), ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)),
        ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
    PointerFrame frame;
    frame.area = area;
    frame.widget = rect;
    frame.hovered = ImGui::IsItemHovered();
    frame.active = ImGui::IsItemActive();
    frame.right_to_left = right_to_left;
    frame.held = held_modifiers();
    // The screen lock is held only inside this block, long enough to copy the modes and the scroll
    // state into the pointer frame.
    if (auto screen = lock_screen()) {
        frame.modes = screen->modes();
        frame.scrolled_back = screen->view_offset() != 0;
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Clipping keeps cells, the cursor and the notice from drawing outside the pane.
    dl->PushClipRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), true);
    if (!background_painted)
        dl->AddRectFilled(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), theme.term_bg.to_imgui());

    ViewResponse response;
    response.hovered = frame.hovered;
    // Runs before painting, so the link underline it returns is drawn over this frame's rows.
    std::optional<LinkUnderline> link = handle_pointer(*this, input, frame, response);

    Palette palette = palette_for(theme);
    PaintParams params;
    params.origin = ImVec2(area.left, area.top);
    params.cell_width = area.cell_width;
    params.cell_height = area.cell_height;
    params.rows = area.rows;
    params.cols = area.cols;
    params.font = font;
    params.font_size = font_size;
    params.palette = &palette;
    params.right_to_left = right_to_left;
    params.selection = ordered_selection(selection_anchor, selection_end);
    size_t offset = 0;
    if (auto screen = lock_screen()) {
        paint_rows(dl, *screen, params);
        offset = screen->view_offset();
        CursorPos cursor = screen->cursor();
        // The cursor is drawn only on the live view (offset 0) and only when it lies inside the
        // fitted area.
        if (screen->modes().cursor_visible && offset == 0 && cursor.row < area.rows && cursor.col < area.cols)
            draw_cursor(dl, area, cursor, focused, theme, palette);
    }
    if (link) {
        // The underline sits 2 px above the bottom of the link's row, from its start column to its
        // end column.
        float y = area.top + area.cell_height * float(link->row + 1) - 2;
        dl->AddLine(ImVec2(area.left + area.cell_width * link->start, y),
                    ImVec2(area.left + area.cell_width * link->end, y), theme.accent.to_imgui(), 1.2f);
    }
    // Drawn last, so it lies over the rows; the offset is the number of lines scrolled back.
    if (offset != 0) draw_scrollback_notice(dl, rect, offset, theme);
    dl->PopClipRect();
    return response;
}

}  // namespace term
