// What the tree rows and the finder's rows share: clicks, the context menu and dragging.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "explorer/explorer.h"
#include "gui/input.h"
#include "painters/painters.h"
#include "platform/wording.h"
#include "theme/theme.h"

namespace explorer {

namespace {

// One id for the menu whichever child window the row was drawn in.
ImGuiID menu_id() { return ImHashStr("explorer-row-menu"); }

}  // namespace

bool Explorer::row_input(bool released, const std::string& path, bool is_dir) {
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !drag) drag = path;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        menu = MenuTarget{path, is_dir};
        ImGui::OpenPopup(menu_id());
    }
    // A release that ends a drag is no click. A double-click opens a file once; a folder opens or
    // closes at each click.
    const bool repeated = ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] > 1;
    return released && !drag && (is_dir || !repeated);
}

void Explorer::row_menu(gui::FrameInput& input, const theme::Theme& t, std::optional<ExplorerAction>& action) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 5});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 1});
    ImGui::PushStyleColor(ImGuiCol_PopupBg, t.surface.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, t.border_strong.to_imgui());
    const bool shown = ImGui::BeginPopupEx(
        menu_id(), ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    if (!shown) {
        menu.reset();
        return;
    }
    if (!menu || input.key_pressed(GLFW_KEY_ESCAPE, {}, true)) {
        menu.reset();
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    using Kind = ExplorerAction::Kind;
    std::optional<Kind> chosen;
    if (!menu->is_dir && app::menu_item(t, "", "Open in editor", std::nullopt, true, false)) chosen = Kind::Open;
    if (app::menu_item(t, "", "Insert path into the agent", std::nullopt, true, false)) chosen = Kind::InsertPath;
    if (app::menu_item(t, "", "Copy path", std::nullopt, true, false)) chosen = Kind::CopyPath;
    const std::string reveal = "Show in " + std::string(platform::kFileManagerName);
    if (app::menu_item(t, "", reveal, std::nullopt, true, false)) chosen = Kind::Reveal;
    if (chosen) {
        action = ExplorerAction{*chosen, menu->path, {}};
        menu.reset();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace explorer
