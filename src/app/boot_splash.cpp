// The retro skin's boot splash over the whole window, and what leaving the skin clears.
#include "app/boot_splash.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>

#include "app/quillmesh.h"
#include "doors/boot_screen.h"

namespace app {

bool boot_splash_over(double t, bool pressed) { return t > 0.4 && (t > 3.2 || pressed); }

void Quillmesh::boot_splash(gui::FrameInput& input) {
    if (!theme().retro) {
        start_menu_open = false;
        boot_splash_start.reset();
        if (your_move_note) {
            show_notice("Your move · " + your_move_note->first + " is asking you something");
            your_move_note.reset();
        }
        return;
    }
    if (!boot_splash_start) return;
    double t = std::chrono::duration<double>(now() - *boot_splash_start).count();
    bool pressed = false;
    for (const gui::Event& e : input.events)
        pressed |= e.pressed && (e.kind == gui::EventKind::PointerButton || e.kind == gui::EventKind::Key);
    if (boot_splash_over(t, pressed)) {
        boot_splash_start.reset();
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(content_.x0, content_.y0));
    ImGui::SetNextWindowSize(ImVec2(content_.width(), content_.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("doors-boot", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::InvisibleButton("##boot", ImVec2(content_.width(), content_.height()));
    doors::boot_screen(ImGui::GetWindowDrawList(), content_, t);
    ImGui::End();
    ImGui::PopStyleVar();
    if (repaint_) repaint_->request_after(30);
}

}  // namespace app
