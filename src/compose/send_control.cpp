/*
 * Draws and hit-tests the send control, both placed from the box's bottom-right corner. The large
 * layout uses a 64 by 32 rounded button inset 12 from the right and bottom edges; otherwise it is
 * a circle of radius 9 with an upward arrow. Drawing and hit testing share button_rect and
 * circle_centre, so the clickable area moves with what is drawn.
 */
#include "compose/send_control.h"

#include <algorithm>

#include "theme/paint.h"

namespace compose {

namespace {

constexpr float kLabelSize = 13.5f;
constexpr float kCircleRadius = 9.0f;

gui::Rect button_rect(const gui::Rect& box) { return {box.x1 - 76, box.y1 - 44, box.x1 - 12, box.y1 - 12}; }

// The centre sits midway up the bottom 30, or the whole box when it is shorter; a box 20 high gets
// y1 - 10.
ImVec2 circle_centre(const gui::Rect& box) { return {box.x1 - 16, box.y1 - std::min(box.height(), 30.0f) / 2}; }

void draw_button(ImDrawList* dl, const gui::Rect& box, bool active, ImVec2 pointer, const theme::Theme& t) {
    gui::Rect r = button_rect(box);
    // Inactive uses the hover colour. Active darkens to 0.85 while the pointer is inside the drawn
    // rectangle.
    gui::Color fill = !active ? t.hover : r.contains(pointer.x, pointer.y) ? t.attention.scaled(0.85f) : t.attention;
    theme::fill_rect(dl, r, fill, t.retro ? 0.0f : 9.0f);
    gui::Color label = active ? gui::Color::hex(0x1a1202) : t.text_faint;
    theme::text(dl, theme::centre_of(r), theme::Align::Centre, "Send", kLabelSize, label);
}

void draw_arrow_button(ImDrawList* dl, const gui::Rect& box, bool active, const theme::Theme& t) {
    ImVec2 c = circle_centre(box);
    dl->AddCircleFilled(c, kCircleRadius, (active ? t.accent : t.hover).to_imgui());
    gui::Color ink = active ? gui::Color::rgb(0, 0, 0) : t.text_faint;
    ImVec2 tip{c.x, c.y - 4.5f};
    theme::segment(dl, {c.x, c.y + 4.5f}, tip, ink, 1.6f);
    theme::segment(dl, {c.x - 3.5f, c.y - 1}, tip, ink, 1.6f);
    theme::segment(dl, {c.x + 3.5f, c.y - 1}, tip, ink, 1.6f);
}

}  // namespace

void draw_send_control(ImDrawList* dl, const gui::Rect& box, bool large, bool active, ImVec2 pointer,
                       const theme::Theme& theme) {
    if (large)
        draw_button(dl, box, active, pointer, theme);
    else
        draw_arrow_button(dl, box, active, theme);
}

bool send_control_hit(const gui::Rect& box, bool large, float x, float y) {
    if (large) {
        gui::Rect r = button_rect(box);
        // The button's hit area reaches 2 past each drawn edge.
        return x >= r.x0 - 2 && x <= r.x1 + 2 && y >= r.y0 - 2 && y <= r.y1 + 2;
    }
    ImVec2 c = circle_centre(box);
    float dx = x - c.x, dy = y - c.y;
    // A radius of 12 is hit-tested against the 9 that is drawn.
    return dx * dx + dy * dy < 12.0f * 12.0f;
}

}  // namespace compose
