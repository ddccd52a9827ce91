// The agents' own conversation files, followed for what they answered (answers::Watch), each
// tab's the one its agent writes now (followed_conversation.h).
#include "app/followed_conversation.h"
#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "term/clock.h"
#include "term/terminal.h"

namespace app {

namespace {

answers::Agent agent_of(const Tab& tab) {
    return tab.kind == TabKind::Codex ? answers::Agent::Codex : answers::Agent::Claude;
}

bool follows_answers(const Tab& tab) {
    return tab.session_id && tab.terminal && tab.terminal->running() &&
           (tab.kind == TabKind::Claude || tab.kind == TabKind::Codex);
}

// The file of a running agent bound to its conversation.
std::optional<answers::Source> source_of(const Project& project, const Tab& tab) {
    if (!follows_answers(tab)) return std::nullopt;
    const std::string folder = tab.kind == TabKind::Claude ? project.path : std::string();
    return answers::Source{agent_of(tab), folder, followed_id(tab)};
}

// Conversations the search for `tab`'s message never takes: the one it follows, and every other
// tab's of the same agent (Claude's within the project, Codex's anywhere).
std::vector<std::string> known_ids(const std::vector<Project>& projects, const Project& project, const Tab& tab) {
    std::vector<std::string> known{followed_id(tab)};
    for (const Project& p : projects) {
        if (tab.kind == TabKind::Claude && &p != &project) continue;
        for (const Tab& other : p.tabs) {
            if (&other == &tab || other.kind != tab.kind) continue;
            if (other.session_id) known.push_back(*other.session_id);
            if (other.conversation) known.push_back(*other.conversation);
        }
    }
    return known;
}

// Claude records its /new and /reset by the command they stand for.
std::string recorded_as(const Tab& tab, const std::string& text) {
    if (tab.kind == TabKind::Claude && (text == "/new" || text == "/reset")) return "/clear";
    return text;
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
    if (!answer_watch_) return;
    answer_watch_->follow(sources);
    const std::uint64_t now = term::now_ms();
    std::vector<answers::Search> searches;
    for (Project& project : projects)
        for (Tab& tab : project.tabs) {
            auto source = source_of(project, tab);
            tab.answered = source ? answer_watch_->latest(*source) : nullptr;
            if (!source) continue;
            judge_sent(tab, now);
            const std::optional<Tab::Unrecorded> message = message_to_find(tab);
            if (!message) continue;
            answers::Search search{agent_of(tab),
                                   project.path,
                                   recorded_as(tab, message->text),
                                   message->ms,
                                   known_ids(projects, project, tab),
                                   tab.resume_typed};
            // A file found is taken only where the agent surely went; until then the search goes on,
            // and a second file that records it takes the find back.
            if (auto found = answer_watch_->found(search); found && surely_went(tab, *message))
                follow_conversation(tab, *found, message->ms);
            else
                searches.push_back(std::move(search));
        }
    answer_watch_->search(std::move(searches));
}

}  // namespace app
