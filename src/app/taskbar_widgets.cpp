/*
 * Helpers over Dear ImGui for widgets at fixed rectangles. sense registers an item at a given
 * rectangle and runs button behaviour on it; begin_floating opens a borderless window brought to
 * the front and pushes two style variables, which end_floating pops after ending the window. The
 * other helpers only paint.
 */
#include "app/taskbar_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>

#include "doors/colors.h"
#include "doors/primitives.h"
#include "theme/paint.h"

namespace app {

namespace {
constexpr gui::Color kPressedFace = gui::Color::hex(0xe4e4e4);
}  // namespace

Sensed sense(const std::string& id, const gui::Rect& r) {
    ImGuiID gid = ImGui::GetCurrentWindow()->GetID(id.c_str());
    ImRect bb(theme::min_of(r), theme::max_of(r));
    Sensed s;
    // When ItemAdd turns the item down, for instance when it is clipped, every field stays false.
    if (ImGui::ItemAdd(bb, gid)) s.clicked = ImGui::ButtonBehavior(bb, gid, &s.hovered, &s.held);
    return s;
}

void begin_floating(const char* id, const gui::Rect& r) {
    ImGui::SetNextWindowPos(theme::min_of(r));
    ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);  // a border would clip our outer pixel
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

void end_floating() {
    ImGui::End();
    // Pops the two style variables pushed by begin_floating.
    ImGui::PopStyleVar(2);
}

void task_button_face(ImDrawList* dl, const theme::Theme& t, const gui::Rect& r, bool pressed, bool hovered) {
    if (t.retro) {
        theme::fill_rect(dl, r, pressed ? kPressedFace : doors::kFace);
        doors::bevel(dl, r, !pressed);
    } else if (pressed) {
        theme::fill_rect(dl, r, t.hover, 6);
        theme::outline_rect(dl, r, t.border_strong, 6, 1);
    } else if (hovered) {
        theme::fill_rect(dl, r, t.hover.scaled(0.6f), 6);
    }
}

void folder_glyph(ImDrawList* dl, float x, float cy, gui::Color color) {
    // A 6 × 3 px tab above the 14 × 10 px body.
    theme::fill_rect(dl, {x + 7, cy - 7, x + 13, cy - 4}, color, 1);
    theme::fill_rect(dl, {x + 7, cy - 5, x + 21, cy + 5}, color, 2);
}

}  // namespace app
