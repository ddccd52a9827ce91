// Transcript steps for the chat view.
#include "app/quillmesh.h"

namespace app {

// The transcript readers come with the board; until then a conversation has no steps yet.
std::vector<subagents::Step> Quillmesh::sub_steps_cached(const std::filesystem::path&) { return {}; }

}  // namespace app
