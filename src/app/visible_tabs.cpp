#include "app/quillmesh.h"

namespace app {

std::vector<std::uint64_t> Quillmesh::visible_tab_ids() const {
    if (active >= projects.size() || projects[active].closed) return {};
    const Project& p = projects[active];
    if (maximized) {
        for (const Tab& t : p.tabs)
            if (t.id == *maximized) return {t.id};
    }
    std::vector<std::uint64_t> ids;
    if (p.grid || p.canvas) {
        for (const Tab& t : p.tabs) ids.push_back(t.id);
        return ids;
    }
    if (p.active_tab < p.tabs.size()) ids.push_back(p.tabs[p.active_tab].id);
    return ids;
}

}  // namespace app
