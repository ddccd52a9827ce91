// The settings window's frame: a modal over the window; its pages draw into it.
#include <imgui.h>

#include <algorithm>

#include "app/quillmesh.h"
#include "gui/modal.h"

namespace app {

void Quillmesh::settings_window() {
    if (!settings_open) return;
    const theme::Theme& t = theme();
    gui::ModalOptions options;
    options.width = std::clamp(content_.width() - 60, 560.0f, 880.0f);
    options.height = std::clamp(content_.height() - 60, 420.0f, 640.0f);
    options.backdrop = gui::Color::premultiplied(0, 0, 0, t.light ? 70 : 140);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, t.surface.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, t.border_strong.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool open = true;
    if (gui::begin_modal("settings-window", open, options)) {
        // The pages come with the settings window; the call page's note shows meanwhile.
        if (voice_key_message) {
            ImGui::SetCursorPos(ImVec2(24, 24));
            ImGui::PushTextWrapPos(options.width - 24);
            ImGui::TextUnformatted(voice_key_message->c_str());
            ImGui::PopTextWrapPos();
        }
        gui::end_modal();
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    if (!open) {
        settings_open = false;
        voice_key_message.reset();
    }
}

}  // namespace app
