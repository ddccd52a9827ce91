#include "app/services.h"

#include "subagents/uuid.h"
#include "workers/server.h"

namespace app {

Services Services::system() {
    Services s;
    s.start_workers = [] { return workers::Server::start(); };
    s.new_uuid = [] { return subagents::new_session_uuid(); };
    // The agents' session files are read by the terminal side; until it is wired in no session
    // folder is known, so forking reports that there is nothing to fork yet.
    s.sessions_dir = [](const std::string&) -> std::optional<std::filesystem::path> { return std::nullopt; };
    return s;
}

}  // namespace app
