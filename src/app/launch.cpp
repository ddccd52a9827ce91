// Starting a tab's terminal and the command line of its agent.
#include "app/quillmesh.h"

namespace app {

void Quillmesh::ensure_started(std::size_t, std::size_t) {}

std::string Quillmesh::launch_command(const Project&, const Tab&) const { return {}; }

}  // namespace app
