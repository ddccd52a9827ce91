// The retro skin's boot splash over the whole window, and what leaving the skin clears.
#include "app/boot_splash.h"

#include <imgui.h>

#include <chrono>

#include "app/quillmesh.h"
#include "app/taskbar_widgets.h"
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
    // The splash takes the keys: the one that skips it is not typed into a tab as well.
    bool pressed = false;
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        const gui::Event& e = input.events[i];
        if (e.consumed) continue;
        pressed |= e.pressed && (e.kind == gui::EventKind::PointerButton || e.kind == gui::EventKind::Key);
        if (e.kind == gui::EventKind::Key || e.kind == gui::EventKind::Text) input.consume(i);
    }
    if (boot_splash_over(t, pressed)) {
        boot_splash_start.reset();
        return;
    }
    begin_floating("doors-boot", content_);
    ImGui::InvisibleButton("##boot", ImVec2(content_.width(), content_.height()));
    doors::boot_screen(ImGui::GetWindowDrawList(), content_, t);
    end_floating();
    if (repaint_) repaint_->animate_after(30);
}

}  // namespace app
