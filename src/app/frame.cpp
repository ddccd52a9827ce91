// One frame of the window.
#include <imgui.h>

#include "app/quillmesh.h"
#include "main/fonts.h"

namespace app {

bool Quillmesh::before_frame(ImGuiContext* ctx) {
    if (fonts_wanted_ != fonts_installed_) {
        entry::load_fonts_for(ctx, fonts_wanted_.retro, fonts_wanted_.ui_font, fonts_wanted_.term_font);
        fonts_installed_ = fonts_wanted_;
    }
    return gui::Fonts::of_current().rebuild_if_needed();
}

void Quillmesh::ui(ImGuiContext* ctx, gui::FrameInput& input) {
    ++frame_;
    if (screenshot_mode() && frame_ == 2) one_time_state();

    ImGuiIO& io = ImGui::GetIO();
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    bg->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0x16, 0x18, 0x1d, 0xff));

    capture_step();
}

}  // namespace app
