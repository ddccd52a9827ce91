// Making a project the one on screen, as the project shortcuts, the palette and the taskbar do.
#include "app/quillmesh.h"

namespace app {

void Quillmesh::select_project(std::size_t index) {
    Project& project = projects[index];
    project.closed = false;
    active = index;
    git_sync.check_now(project.path);
    maximized.reset();
    hand_keys_to_shown_tab();
}

bool Quillmesh::bring_forward(std::uint64_t tab_id) {
    std::size_t p = 0;
    Tab* tab = find_tab(tab_id, &p);
    if (!tab) return false;
    projects[p].closed = false;
    active = p;
    projects[p].active_tab = std::size_t(tab - projects[p].tabs.data());
    maximized.reset();
    return true;
}

}  // namespace app
