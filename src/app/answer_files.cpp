// The agents' own conversation files, followed for what they answered (answers::Watch).
#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "term/terminal.h"

namespace app {

namespace {

// The file of a running agent bound to its conversation.
std::optional<answers::Source> source_of(const Project& project, const Tab& tab) {
    if (!tab.session_id || !tab.terminal || !tab.terminal->running()) return std::nullopt;
    if (tab.kind == TabKind::Claude) return answers::Source{answers::Agent::Claude, project.path, *tab.session_id};
    if (tab.kind == TabKind::Codex) return answers::Source{answers::Agent::Codex, std::string(), *tab.session_id};
    return std::nullopt;
}

}  // namespace

void Quillmesh::follow_answers() {
    std::vector<answers::Source> sources;
    for (const Project& project : projects)
        for (const Tab& tab : project.tabs)
            if (auto source = source_of(project, tab)) sources.push_back(*source);
    if (!answer_watch_ && !sources.empty())
        // What was read wakes the housekeeping, which tells what it changed; it draws nothing itself.
        answer_watch_ = std::make_unique<answers::Watch>([repaint = repaint_] {
            if (repaint) repaint->wake_after(0);
        });
    if (answer_watch_) answer_watch_->follow(sources);
    for (Project& project : projects)
        for (Tab& tab : project.tabs) {
            auto source = source_of(project, tab);
            tab.answered = source && answer_watch_ ? answer_watch_->latest(*source) : nullptr;
        }
}

}  // namespace app
