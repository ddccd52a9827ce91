#include "app/worker_tools.h"

#include "context/context.h"
#include "subagents/subagent.h"

namespace app {

std::string worker_reply(const std::optional<std::filesystem::path>& sessions_folder, const Tab& tab) {
    // The session id comes from the state file: only a plain name may become a path.
    if (!sessions_folder || !tab.session_id || !context::session_safe(*tab.session_id)) return {};
    auto steps = subagents::steps(*sessions_folder / (*tab.session_id + ".jsonl"));
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (step->kind == "text") return step->text;
    return {};
}

}  // namespace app
