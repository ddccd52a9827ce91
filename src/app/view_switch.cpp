/*
 * Draws the view switch as one framed strip at the ImGui cursor, with an invisible button, icon
 * and label for each segment, and returns the segment clicked. A segment's index in kSegments is
 * cast straight to its ViewMode, so the array order must follow the enum. Widths come from
 * measured label text, so view_switch_width and the drawing always agree. Retro themes draw
 * bevelled faces; other themes draw rounded fills and outlines.
 */
#include "app/view_switch.h"

#include <imgui.h>

#include <array>
#include <string>
#include <string_view>

#include "doors/colors.h"
#include "doors/primitives.h"
#include "painters/painters.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"

namespace app {

namespace {

constexpr float kLabelSize = 12.5f;

struct Segment {
    std::string_view label;
    std::string_view icon;
};

// The order must be Tabs, Grid, Board, matching the enum values 0, 1, 2, because view_switch turns
// the index into the mode.
constexpr std::array<Segment, 3> kSegments = {{
    {"Tabs", "app-window"},
    {"Grid", "layout-grid"},
    {"Board", "layout-dashboard"},
}};

std::string hover_text(ViewMode mode) {
    // Tabs and Grid tooltips both end with the grid shortcut's label; Board's has none.
    std::string grid_keys = " (" + gui::shortcut_label(keys::grid()) + ")";
    switch (mode) {
        case ViewMode::Tabs:
            return "One agent at a time" + grid_keys;
        case ViewMode::Grid:
            return "See every agent at once" + grid_keys;
        case ViewMode::Board:
            return "Every agent as a card on a zoomable board";
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// The extra 40 covers the icon at 10–24 px, the label starting at 29 px, and 11 px after the
// label.
float segment_width(const Segment& s) { return theme::text_extent(s.label, kLabelSize).x + 40; }

}  // namespace

ViewMode view_mode_of(const Project& project) {
    if (project.canvas) return ViewMode::Board;
    return project.grid ? ViewMode::Grid : ViewMode::Tabs;
}

float view_switch_width() {
    // 4 is 2 px of frame on each side.
    float sum = 4;
    for (const Segment& s : kSegments) sum += segment_width(s);
    return sum;
}

ViewSwitchClick view_switch(const theme::Theme& t, ViewMode current) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 at = ImGui::GetCursorScreenPos();
    gui::Rect frame{at.x, at.y, at.x + view_switch_width(), at.y + kViewSwitchHeight};
    // Reserves the whole strip in the layout; the segment buttons are then placed at explicit
    // positions inside it.
    ImGui::Dummy(ImVec2(frame.width(), frame.height()));
    if (t.retro) {
        theme::fill_rect(dl, frame, doors::kFace);
        doors::bevel(dl, frame, false);
    } else {
        theme::fill_rect(dl, frame, t.bg.lerp_to(t.panel, 0.4f), 7);
        theme::outline_rect(dl, frame, t.border, 7, 1);
    }

    ViewSwitchClick result{false, current};
    float x = frame.x0 + 2;
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        const Segment& s = kSegments[i];
        auto mode = ViewMode(i);
        // Segments are 22 high, inside a 26 high frame, leaving 2 px above and below.
        gui::Rect seg{x, frame.y0 + 2, x + segment_width(s), frame.y0 + 24};
        x = seg.x1;
        ImGui::SetCursorScreenPos(ImVec2(seg.x0, seg.y0));
        // All three buttons share the label "view-switch", so the index keeps their IDs apart.
        ImGui::PushID(int(i));
        bool clicked = ImGui::InvisibleButton("view-switch", ImVec2(seg.width(), seg.height()));
        ImGui::PopID();
        // Refers to the invisible button just submitted.
        bool hovered = ImGui::IsItemHovered();
        if (hovered) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            std::string tip = hover_text(mode);
            ImGui::SetTooltip("%s", tip.c_str());
        }

        gui::Color ink;
        // Retro marks only the current segment, with a sunken bevel, and always uses black ink.
        if (t.retro) {
            if (mode == current) {
                theme::fill_rect(dl, seg, doors::kFace);
                doors::bevel(dl, seg, true);
            }
            ink = doors::kBlack;
        } else if (mode == current) {
            theme::fill_rect(dl, seg, t.hover, 5);
            theme::outline_rect(dl, seg, t.border_strong, 5, 1);
            ink = t.text;
        } else if (hovered) {
            theme::fill_rect(dl, seg, t.hover.scaled(0.45f), 5);
            ink = t.text;
        } else {
            ink = t.text_dim;
        }
        float cy = (seg.y0 + seg.y1) * 0.5f;
        line_icon(dl, s.icon, {seg.x0 + 10, cy - 7, seg.x0 + 24, cy + 7}, ink);
        theme::text(dl, ImVec2(seg.x0 + 29, cy), theme::Align::Left, s.label, kLabelSize, ink);

        // A click on the current segment is not reported.
        if (clicked && mode != current) result = {true, mode};
    }
    return result;
}

}  // namespace app
