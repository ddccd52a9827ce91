// The first frame's word about a saved state that could not be used: what happened, where the
// old file is, and a way to see it.
#include <imgui.h>

#include "app/dialog_parts.h"
#include "app/quillmesh.h"
#include "gui/modal.h"
#include "platform/wording.h"

namespace app {

void Quillmesh::state_problem_step() {
    if (!state_problem) return;
    const theme::Theme& t = theme();
    bool open = true;
    bool done = false;
    if (gui::begin_modal("state-problem", open, {.width = 440.0f + 2 * 16.0f, .close_on_outside_click = false})) {
        ImGui::Dummy(ImVec2(0, 4));
        title_line("Your saved setup couldn't be read", 16, t.text);
        ImGui::Dummy(ImVec2(0, 6));
        ImGui::PushStyleColor(ImGuiCol_Text, t.text_dim.to_imgui());
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440);
        ImGui::TextUnformatted(state_problem->text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::Dummy(ImVec2(0, 8));
        const std::string show = "Show in " + std::string(platform::kFileManagerName);
        ImGui::SetCursorPosX(row_start({show, "OK"}));
        if (ImGui::Button(show.c_str())) reveal_in_file_manager(state_problem->file.string());
        ImGui::SameLine();
        done = filled_button("OK", t.accent, gui::Color::rgb(255, 255, 255));
        gui::end_modal();
    }
    if (done || !open) state_problem.reset();
}

}  // namespace app
