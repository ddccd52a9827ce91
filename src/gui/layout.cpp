#include "gui/layout.h"

#include <imgui.h>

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

bool splitter(const char* id, const Rect& panel, Edge edge, float& width, float min, float max) {
    const float grip = 6.0f;
    float x = edge == Edge::Right ? panel.x1 : panel.x0;
    ImGui::SetCursorScreenPos(ImVec2(x - grip / 2, panel.y0));
    ImGui::InvisibleButton(id, ImVec2(grip, std::max(1.0f, panel.height())));
    bool active = ImGui::IsItemActive();
    if (ImGui::IsItemHovered() || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (active) {
        float dx = ImGui::GetIO().MouseDelta.x;
        width = std::clamp(width + (edge == Edge::Right ? dx : -dx), min, max);
    }
    return active;
}

}  // namespace gui
