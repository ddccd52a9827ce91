// The floating notice: one short message near the bottom of the window for five seconds.
#include <imgui.h>

#include <chrono>

#include "app/quillmesh.h"

namespace app {

void Quillmesh::floating_notice() {
    if (!notice) return;
    const auto age = now() - notice->shown;
    if (age >= std::chrono::seconds(5)) {
        notice.reset();
        return;
    }
    const theme::Theme& t = theme();
    float cx = (content_.x0 + content_.x1) / 2;
    ImGui::SetNextWindowPos(ImVec2(cx - 200, content_.y1 - 56));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 10));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, t.hover.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, t.border_strong.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, t.text.to_imgui());
    ImGui::Begin("toast", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoInputs);
    // A window seen for the first time is measured in a frame that does not show it: the next
    // frame draws it, without waiting for input.
    const bool measured_only = ImGui::IsWindowAppearing();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 400);
    ImGui::TextUnformatted(notice->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(400, 0));
    ImGui::End();
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar(3);
    // Nothing on it moves: the next frame it needs is the one that takes it away.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::seconds(5) - age).count();
    if (repaint_) repaint_->request_after(measured_only ? 0 : std::uint64_t(left));
}

}  // namespace app
