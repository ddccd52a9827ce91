/*
 * Builds the Services the program runs with. Each hook calls the real module, the clock and the
 * git checking keep their member defaults, and the tools' registry comes from
 * QUILLMESH_NPM_REGISTRY only when it is set and not empty.
 */
#include "app/services.h"

#include <cstdlib>

#include "context/context.h"
#include "subagents/uuid.h"
#include "workers/server.h"

namespace app {

Services Services::system() {
    Services s;
    s.start_workers = [] { return workers::Server::start(); };
    s.new_uuid = [] { return subagents::new_session_uuid(); };
    s.sessions_dir = [](const std::string& folder) { return context::sessions_dir(folder); };
    s.make_texture = gui::gl_texture_maker();
    s.agent_tools = agents::Config{};
    if (const char* registry = std::getenv("QUILLMESH_NPM_REGISTRY"); registry && *registry)
        s.agent_tools->registry = registry;
    s.updates = update::Config::system(std::nullopt);
    return s;
}

}  // namespace app
