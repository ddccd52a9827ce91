#include "gui/layout.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace gui {

Rect PanelLayout::take_left(float width) {
    width = std::clamp(width, 0.0f, rest_.width());
    Rect r{rest_.x0, rest_.y0, rest_.x0 + width, rest_.y1};
    rest_.x0 += width;
    return r;
}

Rect PanelLayout::take_right(float width) {
    width = std::clamp(width, 0.0f, rest_.width());
    Rect r{rest_.x1 - width, rest_.y0, rest_.x1, rest_.y1};
    rest_.x1 -= width;
    return r;
}

Rect PanelLayout::take_top(float height) {
    height = std::clamp(height, 0.0f, rest_.height());
    Rect r{rest_.x0, rest_.y0, rest_.x1, rest_.y0 + height};
    rest_.y0 += height;
    return r;
}

Rect PanelLayout::take_bottom(float height) {
    height = std::clamp(height, 0.0f, rest_.height());
    Rect r{rest_.x0, rest_.y1 - height, rest_.x1, rest_.y1};
    rest_.y1 -= height;
    return r;
}

void begin_panel(const char* id, const Rect& rect, Color fill, float padding) {
    ImGui::SetNextWindowPos(ImVec2(rect.x0, rect.y0));
    // ImGui reads a size of 0 as "fit the contents": an emptied strip stays one pixel instead.
    ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill.to_imgui());
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
}

void end_panel() {
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

namespace {

// Windows that never come to the front are the panels and their edges: the window's bottom layer.
bool in_bottom_layer(const ImGuiWindow* w) {
    return w->Active && (w->RootWindow->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus);
}

// Puts `edge` right in front of the rest of the bottom layer, so it is drawn and hovered over the
// panels it joins and still below menus, dialogs and floating windows. Only root windows count:
// the toolkit keeps each child window right after its root when the frame ends.
void keep_over_panels(ImGuiWindow* edge) {
    ImVector<ImGuiWindow*>& windows = GImGui->Windows;
    const auto root = [](const ImGuiWindow* w) { return w->RootWindow == w; };
    int front = -1;
    for (int i = 0; i < windows.Size; ++i)
        if (windows[i] != edge && root(windows[i]) && in_bottom_layer(windows[i])) front = i;
    for (int i = front + 1; i < windows.Size; ++i) {
        if (windows[i] == edge) return;
        if (root(windows[i]) && !in_bottom_layer(windows[i])) {
            ImGui::BringWindowToDisplayBehind(edge, windows[i]);
            return;
        }
    }
    ImGui::BringWindowToDisplayFront(edge);
}

}  // namespace

// 6 px centred on the edge, as high as the panel. The grip lies half over the neighbour beyond the
// edge, and the panel's own margin clips its line: both go in a window of their own. A drag starts
// from the width drawn, which a narrow window may draw narrower than `width` (the chosen one): the
// choice then follows the pointer, and a press that does not move changes nothing.
bool splitter(const char* id, const Rect& panel, Edge edge, float& width, float min, float max) {
    const float grip = 6.0f;
    const float x = edge == Edge::Right ? panel.x1 : panel.x0;
    const Rect r{x - grip / 2, panel.y0, x + grip / 2, std::max(panel.y1, panel.y0 + 1)};
    ImGui::SetNextWindowPos(ImVec2(r.x0, r.y0));
    ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
    keep_over_panels(ImGui::GetCurrentWindow());

    // The panel's border, inside it along the edge, in the colour the style gives separators.
    const float line = edge == Edge::Right ? panel.x1 - 1 : panel.x0;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(line, panel.y0), ImVec2(line + 1, panel.y1),
                                              ImGui::GetColorU32(ImGuiCol_Separator));

    ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y0));
    ImGui::InvisibleButton("grip", ImVec2(r.width(), r.height()));
    const bool active = ImGui::IsItemActive();
    if (ImGui::IsItemHovered() || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    ImGuiStorage* kept = ImGui::GetStateStorage();
    const ImGuiID start = ImGui::GetID("start");
    if (ImGui::IsItemActivated()) kept->SetFloat(start, panel.width());
    const float moved = active ? ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0).x : 0;
    if (moved != 0)
        width = std::clamp(kept->GetFloat(start, panel.width()) + (edge == Edge::Right ? moved : -moved), min, max);
    ImGui::End();
    ImGui::PopStyleVar(3);
    return active;
}

}  // namespace gui
