// Adding, ordering, closing projects and opening their changes.
#include <algorithm>

#include "app/quillmesh.h"

namespace app {

void Quillmesh::add_project(const std::string& path) {
    auto same = [&](const Project& p) { return p.path == path; };
    // A folder that is already a project is only selected: no new project, no new tab and no save.
    if (auto it = std::find_if(projects.begin(), projects.end(), same); it != projects.end()) {
        active = std::size_t(it - projects.begin());
        hand_keys_to_shown_tab();
        return;
    }
    projects.push_back(Project::for_folder(path));
    active = projects.size() - 1;
    // The new project is made active first, so new_tab puts the first Claude tab in it.
    new_tab(TabKind::Claude);
    save();
}

void Quillmesh::add_shared_project(const cloud_sync::SharedProject& shared) {
    add_project(shared.path);
    // The project is looked up again by path because add_project may have selected an existing one
    // rather than appended one; the other machine's pin, colour and mute then overwrite that
    // project's, and an empty shared name keeps the current one.
    auto it = std::find_if(projects.begin(), projects.end(), [&](const Project& p) { return p.path == shared.path; });
    if (it != projects.end()) {
        it->pinned = shared.pinned;
        it->color = shared.color;
        it->muted = shared.muted;
        if (!shared.name.empty()) it->name = shared.name;
    }
    save();
}

void Quillmesh::sort_pinned() {
    // The active project is remembered by path because sorting moves indexes; stable_sort keeps
    // the order within the pinned projects and within the rest.
    std::optional<std::string> active_path;
    if (active < projects.size()) active_path = projects[active].path;
    std::stable_sort(projects.begin(), projects.end(),
                     [](const Project& a, const Project& b) { return a.pinned && !b.pinned; });
    if (!active_path) return;
    auto it = std::find_if(projects.begin(), projects.end(), [&](const Project& p) { return p.path == *active_path; });
    if (it != projects.end()) active = std::size_t(it - projects.begin());
}

void Quillmesh::close_project(std::size_t index) {
    if (index >= projects.size()) return;
    Project& project = projects[index];
    // A call held in one of this project's tabs is ended before the tabs stop.
    if (call && project.find_tab(call->tab)) call->send(voice::Cmd::End);
    for (auto& tab : project.tabs) {
        tab.stop();
        if (workers) workers->forget(tab.id);  // its agent is gone: so are its key and file
        tab.was_working = false;
        tab.unseen_finish = false;
    }
    // The project is only marked closed, not removed, so it stays in projects and in the save.
    project.closed = true;
    refocus_shown_tab();
    save();
}

void Quillmesh::open_changes(std::size_t index) {
    if (index >= projects.size()) return;
    changes.show_project(repaint_, now(), projects[index].name, projects[index].path);
}

}  // namespace app
