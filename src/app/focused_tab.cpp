// Which tab holds the keys: only one on screen, in the active, open project. What is shown
// changes (a close, another project, a big pane, the grid): the keys follow it.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/quillmesh.h"
#include "app/tab_focus.h"
#include "gui/focus.h"
#include "gui/modal.h"

namespace app {

std::optional<std::uint64_t> Quillmesh::focused_tab() const {
    if (!focus_request) return std::nullopt;
    const std::vector<std::uint64_t> shown = visible_tab_ids();
    if (std::find(shown.begin(), shown.end(), *focus_request) == shown.end()) return std::nullopt;
    return focus_request;
}

std::optional<std::uint64_t> Quillmesh::tab_at_hand() const {
    if (auto focused = focused_tab()) return focused;
    if (focus_request && panned_away(*focus_request)) return focus_request;
    return std::nullopt;
}

void Quillmesh::show_card_at_hand(std::uint64_t tab) {
    // Counts as in view from now on; the board pans to it when it draws.
    if (panned_away(tab)) card_to_show_ = tab;
}

std::optional<std::uint64_t> Quillmesh::shown_active_tab() const {
    const std::vector<std::uint64_t> shown = visible_tab_ids();
    if (shown.empty()) return std::nullopt;
    const Project& project = projects[active];
    if (project.active_tab >= project.tabs.size()) return std::nullopt;
    const std::uint64_t id = project.tabs[project.active_tab].id;
    if (std::find(shown.begin(), shown.end(), id) == shown.end()) return std::nullopt;
    return id;
}

void Quillmesh::refocus_shown_tab() {
    // A card panned out of the board's view keeps the focus: what is typed at it brings it back.
    if (focused_tab() || (focus_request && panned_away(*focus_request))) return;
    focus_request = shown_active_tab();
    if (focus_request) return;
    const std::vector<std::uint64_t> shown = visible_tab_ids();
    if (!shown.empty()) focus_request = shown.front();
}

void Quillmesh::hand_keys_to_shown_tab() {
    end_renames();  // also when no tab is shown to take the keys
    focus_request.reset();
    refocus_shown_tab();
    if (focus_request) hand_keys_to(*focus_request);
}

void Quillmesh::toggle_big(std::uint64_t tab) {
    if (maximized == tab) {
        maximized.reset();
        return;
    }
    maximized = tab;
    // The big pane is the tab the person is at: the tab keys step from it and the keys go to it.
    std::size_t p = 0;
    if (Tab* big = find_tab(tab, &p)) {
        projects[p].active_tab = std::size_t(big - projects[p].tabs.data());
        hand_keys_to(tab);
    }
}

void Quillmesh::hand_keys_to(std::uint64_t tab) {
    end_renames();
    focus_request = tab;
    card_to_show_ = tab;  // on the board, the card that takes the keys comes into view
    gui::Focus::of_current().request(gui::widget_id(compose_focus ? "compose" : "term", tab));
    // A text field being edited holds the keys through ImGui, whatever our focus says. One in a
    // dialog keeps them: the dialog is in front of the tab.
    if (!ImGui::GetCurrentContext() || gui::any_modal_open()) return;
    const ImGuiID field = ImGui::GetActiveID();
    if (field == 0 || !ImGui::GetInputTextState(field)) return;
    ImGui::ClearActiveID();
    ImGui::GetIO().WantTextInput = false;  // no field has them now: this frame's keys go to the tab
}

void Quillmesh::end_renames() {
    for (Project& project : projects)
        for (Tab& tab : project.tabs) end_rename(tab, RenameEnd::Leave);
}

}  // namespace app
