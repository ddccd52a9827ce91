// What the sidebar was asked this frame, carried out after its list: a dropped row first, then
// the requests in their fixed order.
#include <imgui.h>

#include <algorithm>

#include "app/quillmesh.h"
#include "app/quit_dialog.h"
#include "term/terminal.h"
#include "theme/paint.h"
#include "voice/call.h"

namespace app {

// Runs every frame while a project is dragged: it asks for a repaint so the drop line follows the
// pointer, marks the slot under the pointer, and on any button's release moves the project there.
void Quillmesh::drop_dragged_project(const std::vector<RegisteredRow>& rows_drawn) {
    if (!dragged_project) return;
    if (repaint_) repaint_->request();
    const ImGuiIO& io = ImGui::GetIO();
    std::optional<float> pointer;
    // With the pointer outside the window, drop_slot gets no height and no line is drawn, yet a
    // release still drops at the slot it returns.
    if (ImGui::IsMousePosValid(&io.MousePos)) pointer = io.MousePos.y;
    const std::size_t slot = drop_slot(rows_drawn, pointer);
    if (pointer) {
        if (std::optional<float> y = drop_line_y(rows_drawn, slot)) {
            const gui::Rect& first = rows_drawn.front().rect;
            // Drawn on the foreground list across the first row's width less 4 px on each side, so
            // the line shows above every row.
            theme::segment(ImGui::GetForegroundDrawList(), {first.x0 + 4, *y}, {first.x1 - 4, *y}, theme().accent, 2);
        }
    }
    bool released = false;
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) released |= ImGui::IsMouseReleased(b);
    if (!released) return;
    const std::size_t from = *dragged_project;
    // The drag ends before the move is tried, so a move that fails still lets go of the row.
    dragged_project.reset();
    // A slot past the drawn rows means the end of the list, projects.size(); otherwise it is the
    // project index recorded for the row drawn in that slot.
    const std::size_t target = slot < rows_drawn.size() ? rows_drawn[slot].project : projects.size();
    if (!move_project(projects, active, from, target)) return;
    sort_pinned();
    save();
}

// Indices were recorded while the list drew, so each one is checked against the current list
// before use; removal comes last, after every other request has used its index, since erasing
// shifts the indices that follow.
void Quillmesh::run_sidebar_requests(SidebarRequests& r) {
    const std::size_t n = projects.size();
    auto valid = [&](const std::optional<std::size_t>& j) { return j && *j < projects.size(); };
    if (valid(r.toggle_mute)) {
        projects[*r.toggle_mute].muted = !projects[*r.toggle_mute].muted;
        save();
    }
    if (valid(r.toggle_pin)) {
        projects[*r.toggle_pin].pinned = !projects[*r.toggle_pin].pinned;
        sort_pinned();
        save();
    }
    if (r.set_color && r.set_color->first < n) {
        projects[r.set_color->first].color = r.set_color->second;
        save();
    }
    if (valid(r.close_project)) {
        // A project with running tabs gets a confirmation dialog instead of being closed at once.
        if (running_tabs(projects[*r.close_project]) > 0)
            close_project_dialog = *r.close_project;
        else
            close_project(*r.close_project);
    }
    if (r.icon && r.icon->first < projects.size()) {
        if (r.icon->second == IconChoice::Automatic) {
            icons.erase(projects[r.icon->first].path);
            save();
        } else {
            pick_icon(r.icon->first);
        }
    }
    if (valid(r.pull)) pull_dialog = *r.pull;
    if (valid(r.see_changes)) open_changes(*r.see_changes);
    if (valid(r.select_project)) select_project(*r.select_project);
    if (r.tab_action) {
        std::size_t project = 0;
        const std::uint64_t id = r.tab_action->first;
        // A tab closed since the request was recorded is no longer found, and its action is
        // dropped.
        if (Tab* tab = find_tab(id, &project)) {
            switch (r.tab_action->second) {
                case TabAction::Open:
                    // Opened means shown: its project opened again, no other pane big.
                    if (bring_forward(id)) hand_keys_to(id);
                    break;
                case TabAction::Rename: {
                    // The field is in the tab's pane: a tab not on screen is shown first, as Open
                    // shows it.
                    const std::vector<std::uint64_t> shown = visible_tab_ids();
                    if (std::find(shown.begin(), shown.end(), id) == shown.end() && bring_forward(id))
                        hand_keys_to(id);
                    tab->rename = tab->display_title();
                    break;
                }
                case TabAction::Fork:
                    fork_tab(id);
                    break;
                case TabAction::Restart: {
                    // The tab's position comes from its address within its project's tabs vector;
                    // its terminal is stopped and then started again in that same slot.
                    const std::size_t k = std::size_t(tab - projects[project].tabs.data());
                    tab->stop();
                    ensure_started(project, k);
                    break;
                }
                case TabAction::MarkRead:
                    tab->unseen_finish = false;
                    break;
                case TabAction::Close:
                    close_tab(id);
                    break;
            }
        }
    }
    if (r.open_subagent) {
        const std::filesystem::path& path = r.open_subagent->transcript;
        // Paths compare component by component, so "a//b" and "a/b" name one window.
        bool open = std::any_of(subagent_windows.begin(), subagent_windows.end(),
                                [&](const SubWindow& w) { return w.path.compare(path) == 0; });
        // A new window is added only when none already shows this transcript.
        if (!open) {
            SubWindow& w = subagent_windows.emplace_back();
            w.description = r.open_subagent->description;
            w.type = r.open_subagent->type;
            w.path = path;
        }
    }
    if (r.select_tab && r.select_tab->first < projects.size() &&
        r.select_tab->second < projects[r.select_tab->first].tabs.size()) {
        Project& p = projects[r.select_tab->first];
        p.active_tab = r.select_tab->second;
        // Selecting a tab also asks for keyboard focus on it and leaves no pane maximised.
        focus_request = p.tabs[p.active_tab].id;
        maximized.reset();
    }
    if (valid(r.remove)) {
        Project& p = projects[*r.remove];
        // A voice call held in one of this project's tabs is ended before the project and its tabs
        // are erased.
        if (call && p.find_tab(call->tab)) call->send(voice::Cmd::End);
        projects.erase(projects.begin() + std::ptrdiff_t(*r.remove));
        // A project above the active one goes: the active one stays active.
        if (*r.remove < active) --active;
        // Keeps active in range: with three projects, active at 2 and project 2 removed, active is
        // not decremented, then clamped to 1; an empty list leaves 0.
        if (active >= projects.size()) active = projects.empty() ? 0 : projects.size() - 1;
        refocus_shown_tab();
        save();
    }
}

}  // namespace app
