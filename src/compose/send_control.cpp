#include "compose/send_control.h"

#include <algorithm>
#include <cfloat>

#include "gui/fonts.h"

namespace compose {

namespace {

constexpr float kLabelSize = 13.5f;
constexpr float kCircleRadius = 9.0f;

gui::Rect button_rect(const gui::Rect& box) { return {box.x1 - 76, box.y1 - 44, box.x1 - 12, box.y1 - 12}; }

ImVec2 circle_centre(const gui::Rect& box) { return {box.x1 - 16, box.y1 - std::min(box.height(), 30.0f) / 2}; }

// ImGui's AddLine moves lines by half a pixel; the arrow is placed where it was computed.
void stroke(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 color, float width) {
    dl->PathLineTo(a);
    dl->PathLineTo(b);
    dl->PathStroke(color, 0, width);
}

void draw_button(ImDrawList* dl, const gui::Rect& box, bool active, ImVec2 pointer, const Palette& p) {
    gui::Rect r = button_rect(box);
    gui::Color fill = !active                          ? p.hover
                      : r.contains(pointer.x, pointer.y) ? p.attention.scaled(0.85f)
                                                         : p.attention;
    dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, fill.to_imgui(), p.retro ? 0.0f : 9.0f);
    ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, kLabelSize);
    ImVec2 size = font->CalcTextSizeA(kLabelSize, FLT_MAX, 0, "Send");
    ImVec2 at{(r.x0 + r.x1 - size.x) / 2, (r.y0 + r.y1 - size.y) / 2};
    gui::Color label = active ? gui::Color::hex(0x1a1202) : p.text_faint;
    dl->AddText(font, kLabelSize, at, label.to_imgui(), "Send");
}

void draw_arrow_button(ImDrawList* dl, const gui::Rect& box, bool active, const Palette& p) {
    ImVec2 c = circle_centre(box);
    dl->AddCircleFilled(c, kCircleRadius, (active ? p.accent : p.hover).to_imgui());
    ImU32 ink = (active ? gui::Color::rgb(0, 0, 0) : p.text_faint).to_imgui();
    ImVec2 tip{c.x, c.y - 4.5f};
    stroke(dl, {c.x, c.y + 4.5f}, tip, ink, 1.6f);
    stroke(dl, {c.x - 3.5f, c.y - 1}, tip, ink, 1.6f);
    stroke(dl, {c.x + 3.5f, c.y - 1}, tip, ink, 1.6f);
}

}  // namespace

void draw_send_control(ImDrawList* dl, const gui::Rect& box, bool large, bool active, ImVec2 pointer,
                       const Palette& palette) {
    if (large)
        draw_button(dl, box, active, pointer, palette);
    else
        draw_arrow_button(dl, box, active, palette);
}

bool send_control_hit(const gui::Rect& box, bool large, float x, float y) {
    if (large) {
        gui::Rect r = button_rect(box);
        return x >= r.x0 - 2 && x <= r.x1 + 2 && y >= r.y0 - 2 && y <= r.y1 + 2;
    }
    ImVec2 c = circle_centre(box);
    float dx = x - c.x, dy = y - c.y;
    return dx * dx + dy * dy < 12.0f * 12.0f;
}

}  // namespace compose
