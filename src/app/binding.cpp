// Binding agent session files to tabs, fork links, sub-agent lists and git branches.
#include <algorithm>
#include <chrono>

#include "app/quillmesh.h"
#include "codex/codex.h"
#include "context/context.h"
#include "git_branch/git_branch.h"
#include "subagents/subagent.h"

namespace app {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBindEvery{1500};
constexpr milliseconds kBranchEvery{10'000};

// The only tab of this kind that has had input but has no session yet; none when there are
// none or several (which tab wrote which new file could not be told).
Tab* sole_candidate(Project& project, TabKind kind) {
    Tab* found = nullptr;
    for (Tab& tab : project.tabs) {
        if (tab.kind != kind || tab.session_id || tab.first_input_ms == 0) continue;
        if (found) return nullptr;
        found = &tab;
    }
    return found;
}

}  // namespace

void Quillmesh::binding_pass() {
    if (screenshot_mode()) return;
    Instant now_instant = now();
    if (now_instant - last_binding <= kBindEvery) {
        wake_for_branches();
        return;
    }
    last_binding = now_instant;
    bool changed = false;

    for (Project& project : projects) {
        std::vector<std::string> known;
        for (const Tab& tab : project.tabs)
            if (tab.session_id) known.push_back(*tab.session_id);

        if (Tab* tab = sole_candidate(project, TabKind::Claude)) {
            if (auto id = context::find_new_session(project.path, tab->first_input_ms, known)) {
                tab->session_id = *id;
                changed = true;
            }
        }
        if (Tab* tab = sole_candidate(project, TabKind::Codex)) {
            if (auto id = codex::find_new_session(project.path, tab->started_ms, known)) {
                tab->session_id = *id;
                changed = true;
            }
        }

        if (!project.closed) {
            auto dir = services_.sessions_dir ? services_.sessions_dir(project.path) : std::nullopt;
            for (Tab& tab : project.tabs) {
                // Once its session file exists, a fork has its own conversation and a first prompt
                // is in the conversation: neither is needed for a later start.
                const bool prompt = tab.first_prompt && tab.kind == TabKind::Claude;
                if ((tab.fork_of || prompt) && tab.session_id && dir && context::session_safe(*tab.session_id)) {
                    std::error_code ec;
                    if (std::filesystem::exists(*dir / (*tab.session_id + ".jsonl"), ec)) {
                        tab.fork_of.reset();
                        if (prompt) tab.first_prompt.reset();
                        changed = true;
                    }
                }
                if (tab.kind == TabKind::Claude && tab.session_id) {
                    tab.subagents = subagents::list_at(project.path, *tab.session_id, now_ms());
                    tab.subagents_read_for = tab.session_id;
                } else {
                    tab.subagents.clear();
                    tab.subagents_read_for.reset();
                }
            }
        }

        if (!project.branch_read || now_instant - *project.branch_read > kBranchEvery) {
            project.branch_read = now_instant;
            project.branch = git_branch::read(project.path);
        }
    }
    if (changed) save();
    wake_for_branches();
}

// A branch switched outside shows in an idle window too: the housekeeping wakes for the next read.
void Quillmesh::wake_for_branches() {
    std::optional<Instant> next;
    for (const Project& project : projects) {
        const Instant due = project.branch_read ? *project.branch_read + kBranchEvery + milliseconds(1) : now();
        if (!next || due < *next) next = due;
    }
    if (next) wake_at(std::max(*next, last_binding + kBindEvery + milliseconds(1)));
}

}  // namespace app
