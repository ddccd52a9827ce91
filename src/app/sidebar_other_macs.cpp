// The projects the user's other machines have and this one does not show: add one whose folder
// is here, get one from GitHub, or hide it from this list.
#include <imgui.h>

#include <filesystem>

#include "app/context_menu.h"
#include "app/quillmesh.h"
#include "bidi/bidi.h"
#include "painters/painters.h"
#include "platform/home_folder.h"
#include "platform/wording.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::Align;

// The error_code overload reports a missing or unreadable path as not a folder instead of
// throwing, so a path recorded on another machine can be tested freely.
bool is_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

void Quillmesh::other_mac_rows() {
    if (other_mac_projects.empty()) return;
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // With no known home folder the home prefix is an empty string, and that is what portable_path
    // gets for every row.
    const std::string home = platform::home_folder().value_or("").string();
    ImGui::Dummy({1, 10});
    ImVec2 at = ImGui::GetCursorScreenPos();
    // The heading is painted straight onto the draw list 7 px down, so the 14-pixel Dummy after it
    // is what moves the layout past it.
    theme::text(dl, {at.x, at.y + 7}, Align::Left, platform::kOtherMachinesHeading, 10.5f, t.text_faint);
    ImGui::Dummy({1, 14});
    ImGui::Dummy({1, 2});

    // Clicks and menu choices are only recorded in the loop and carried out after it, so nothing
    // changes while the remaining rows draw; when two rows ask for the same thing in one frame,
    // the later row's request is kept.
    std::optional<cloud_sync::SharedProject> add, get;
    std::optional<std::string> hide;
    for (std::size_t i = 0; i < other_mac_projects.size(); ++i) {
        const auto& [p, mac] = other_mac_projects[i];
        const bool busy = git_sync.busy(p.path);
        OtherMacRow row = other_mac_row(p, mac, portable_path(p.path, home), is_folder(p.path), busy);
        ImGui::PushID(int(i));
        // ImGui does not accept a zero-width button, so a collapsed column still gets a row 1 px
        // wide.
        const bool clicked = ImGui::InvisibleButton("##other", {std::max(1.0f, ImGui::GetContentRegionAvail().x), 24});
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const float m = (a.y + b.y) / 2;
        if (ImGui::IsItemHovered()) {
            theme::fill_rect(dl, {a.x, a.y, b.x, b.y}, t.surface, 4);
            ImGui::SetTooltip("%s", row.tooltip.c_str());
        }
        theme::fill_rect(dl, {a.x + 5.5f, m - 5, a.x + 5.5f + 0.45f * 13, m - 2}, t.text_faint, 2);
        theme::outline_rect(dl, {a.x + 5.5f, m - 3, a.x + 18.5f, m + 5}, t.text_faint, 2, 1.3f);
        // The name may run to 12 px before the right edge, or with a label to 12 px before the
        // label: with b.x at 300 and a 40-pixel label it stops at 242.
        float name_end = b.x - 12;
        if (!row.label.empty()) {
            theme::text(dl, {b.x - 6, m}, Align::Right, row.label, 11.5f, row.label_faint ? t.text_faint : t.attention);
            name_end = b.x - 6 - theme::text_extent(row.label, 11.5f).x - 12;
        }
        // The max keeps the clip rectangle from turning inside out when a label is wider than the
        // row.
        dl->PushClipRect({a.x, a.y}, {std::max(a.x, name_end), b.y}, true);
        theme::text(dl, {a.x + 24, m}, Align::Left, elide(bidi::display_string(p.name), 22), 12.5f, t.text_faint);
        dl->PopClipRect();
        if (clicked && row.click == OtherMacClick::Add) add = p;
        if (clicked && row.click == OtherMacClick::Get) get = p;
        // The popup id sits under this row's PushID, so each row opens its own menu.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("other-mac-menu");
        if (begin_context_menu("other-mac-menu", input_)) {
            bool chosen = menu_item(t, "", "Hide from this list", std::nullopt, true, false);
            if (chosen) hide = portable_path(p.path, home);
            end_context_menu(chosen);
        }
        ImGui::PopID();
    }
    if (get) get_dialog = *get;
    if (add) add_shared_project(*add);
    if (hide) {
        icloud_hidden.push_back(*hide);
        save();
    }
}

}  // namespace app
