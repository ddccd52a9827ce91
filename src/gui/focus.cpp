/*
 * Builds focus ids from a widget name and tab id, and decides whether our focus owns the keyboard,
 * giving way to any ImGui text field.
 */
#include "gui/focus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "gui/per_context.h"

namespace gui {

std::string widget_id(std::string_view name, std::uint64_t tab_id) {
    // The name and decimal tab id are joined directly: "term" and 3 give "term3".
    return std::string(name) + std::to_string(tab_id);
}

bool text_field_active() {
    const ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx) return false;
    if (ctx->IO.WantTextInput) return true;
    // WantTextInput reflects the last frame; a text edit state for the active id also catches a
    // field that became active in this frame.
    return ctx->ActiveId != 0 && ImGui::GetInputTextState(ctx->ActiveId) != nullptr;
}

bool Focus::has(std::string_view id) const { return id_ == id && !text_field_active(); }

Focus& Focus::of_current() { return of_context<Focus>(ImGui::GetCurrentContext()); }

}  // namespace gui
