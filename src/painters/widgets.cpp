/*
 * Immediate-mode widgets. Each one reserves its rectangle in the current ImGui layout with an
 * invisible button or a dummy, then reads back that last item's rectangle and hover state and
 * paints onto the window's draw list. The click comes from the same frame's button. IsItemHovered,
 * IsItemActive and the item-rect calls all refer to the most recent item, so they must come right
 * after the sense or Dummy call with no other item placed in between. None of them keeps state
 * between frames.
 */
#include <imgui.h>

#include <algorithm>

#include "doors/colors.h"
#include "doors/primitives.h"
#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::Align;

// Senses clicks on a rectangle of the layout, identified by `name` within the current id scope.
bool sense(std::string_view name, ImVec2 size) {
    // The name scopes the fixed "##sense" id, so widgets with different glyphs or labels in one id
    // scope get distinct ids. Two with the same text would share one.
    ImGui::PushID(name.data(), name.data() + name.size());
    bool clicked = ImGui::InvisibleButton("##sense", size);
    ImGui::PopID();
    return clicked;
}

gui::Rect last_item() {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return {a.x, a.y, b.x, b.y};
}

}  // namespace

bool small_icon(std::string_view glyph, std::string_view hover_text, const theme::Theme& t) {
    ImVec2 extent = theme::text_extent(glyph, 14);
    // Text extent plus 8 px across and 4 px down, but never smaller than 20 × 20.
    bool clicked = sense(glyph, {std::max(20.0f, extent.x + 8), std::max(20.0f, extent.y + 4)});
    theme::text(ImGui::GetWindowDrawList(), theme::centre_of(last_item()), Align::Centre, glyph, 14, t.text_dim);
    if (!hover_text.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%.*s", int(hover_text.size()), hover_text.data());
    return clicked;
}

constexpr float kToolbarTextSize = 12.5f;

// 24 px from the left edge to the label (the plus sign is centred at 14), plus 10 px after it.
float toolbar_button_width(std::string_view label) { return theme::text_extent(label, kToolbarTextSize).x + 34; }

bool toolbar_button(const theme::Theme& t, std::string_view label, bool primary) {
    bool clicked = sense(label, {toolbar_button_width(label), 26});
    bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    gui::Rect r = last_item();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    gui::Color ink;
    // The retro theme ignores primary. It draws a bevelled face that is raised unless the button
    // is held, always with black ink.
    if (t.retro) {
        theme::fill_rect(dl, r, doors::kFace);
        doors::bevel(dl, r, !held);
        ink = doors::kBlack;
    } else if (!primary) {
        theme::fill_rect(dl, r, hovered ? t.hover : t.surface, 7);
        theme::outline_rect(dl, r, hovered ? t.border_strong : t.border, 7, 1);
        ink = hovered ? t.text : t.text_dim;
    } else {
        theme::fill_rect(dl, r, hovered ? t.attention.scaled(1.1f) : t.attention, 7);
        ink = gui::Color::hex(0x1a1202);
    }
    float cy = (r.y0 + r.y1) * 0.5f, px = r.x0 + 14;
    float stroke = primary ? 1.8f : 1.5f;
    theme::segment(dl, {px - 4, cy}, {px + 4, cy}, ink, stroke);
    theme::segment(dl, {px, cy - 4}, {px, cy + 4}, ink, stroke);
    theme::text(dl, {r.x0 + 24, cy}, Align::Left, label, kToolbarTextSize, ink);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return clicked;
}

bool menu_item(const theme::Theme& t, std::string_view glyph, std::string_view label,
               std::optional<std::string_view> shortcut, bool enabled, bool danger) {
    const ImVec2 size(270, 30);
    bool clicked = false;
    // A disabled row takes the same space through Dummy but has no button, so it can never report
    // a click.
    if (enabled)
        clicked = sense(label, size);
    else
        ImGui::Dummy(size);
    gui::Rect r = last_item();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    gui::Color label_color, glyph_color;
    if (enabled) {
        if (ImGui::IsItemHovered()) theme::fill_rect(dl, r, t.hover, 6);
        label_color = glyph_color = danger ? t.red : t.text;
    } else {
        label_color = t.text_faint.scaled(0.7f);
        glyph_color = danger ? t.red : label_color;
    }
    float cy = (r.y0 + r.y1) * 0.5f;
    theme::text(dl, {r.x0 + 18, cy}, Align::Centre, glyph, 13, glyph_color);
    theme::text(dl, {r.x0 + 36, cy}, Align::Left, label, 13.5f, label_color);
    if (shortcut) theme::text(dl, {r.x1 - 10, cy}, Align::Right, *shortcut, 12, t.text_faint);
    return clicked;
}

void menu_separator(const theme::Theme& t, float width) {
    ImGui::Dummy({width, 7});
    ImVec2 a = ImGui::GetItemRectMin();
    // A one-pixel rule through the middle of the 7-px gap, inset 8 px at each end.
    theme::fill_rect(ImGui::GetWindowDrawList(), {a.x + 8, a.y + 3, a.x + width - 8, a.y + 4}, t.border);
}

}  // namespace app
