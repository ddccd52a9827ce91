// How many agents work right now, over all projects (the quit question and the taskbar ask).
#include "app/quillmesh.h"

namespace app {

std::size_t Quillmesh::working_agents() const {
    std::size_t n = 0;
    std::uint64_t at = now_ms();
    for (const Project& project : projects)
        for (const Tab& tab : project.tabs) n += tab.status(at) == TabStatus::Working;
    return n;
}

}  // namespace app
