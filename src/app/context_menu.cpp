/*
 * Runs the context menus' popups on Dear ImGui. begin_context_menu pushes two style vars and
 * begins the popup, and end_context_menu pops them, so each true return needs exactly one
 * end_context_menu. submenu_row builds on both to open a child popup beside its row.
 */
#include "app/context_menu.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "gui/input.h"
#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

bool begin_context_menu(const char* id, gui::FrameInput* input) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 5});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 1});
    if (!ImGui::BeginPopup(id)) {
        // When the popup is closed the pushed vars are popped here, keeping the style stack
        // balanced.
        ImGui::PopStyleVar(2);
        return false;
    }
    // Escape ends the popup at once and returns false, so the caller must not end it again.
    if (input && input->key_pressed(GLFW_KEY_ESCAPE, {}, true)) {
        end_context_menu(true);
        return false;
    }
    return true;
}

void end_context_menu(bool close) {
    if (close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

bool submenu_row(const theme::Theme& t, std::string_view glyph, std::string_view label, const char* submenu_id) {
    bool clicked = menu_item(t, glyph, label, std::nullopt, true, false);
    bool hovered = ImGui::IsItemHovered();
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    theme::text(ImGui::GetWindowDrawList(), {b.x - 12, (a.y + b.y) / 2}, theme::Align::Centre, "›", 13, t.text_faint);
    if ((hovered || clicked) && !ImGui::IsPopupOpen(submenu_id)) {
        ImGui::OpenPopup(submenu_id);
        // Placed at the row's right edge, 5 up to match the menu's top padding.
        ImGui::SetNextWindowPos({b.x, a.y - 5});
    }
    // The submenu's Escape is its parent's: the parent, drawn first, has closed both.
    return begin_context_menu(submenu_id, nullptr);
}

void close_menus_under_secondary_click() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Acts only while a popup is open and the right button was clicked this frame.
    if (g.OpenPopupStack.empty() || !ImGui::IsMouseClicked(ImGuiMouseButton_Right)) return;
    // Keeps the menus the pointer is on (a click inside a menu is the menu's own).
    ImGui::ClosePopupsOverWindow(g.HoveredWindow, true);
}

}  // namespace app
