#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "answers/follow_file.h"
#include "answers/json_fields.h"
#include "answers/searches.h"
#include "codex/codex.h"
#include "context/context.h"
#include "conversations/conversations.h"
#include "subagents/subagent.h"
#include "scratch.h"
#include "targets.h"

namespace fuzz {

namespace {
namespace fs = std::filesystem;

constexpr const char* kProject = "/fuzz/project";
constexpr const char* kSession = "0b6f4b8e-5a2c-4c1e-9d7f-3e2a1b0c9d8e";

// A home of our own for the whole run, so no reader ever sees the real one.
const fs::path& home() {
    static const fs::path dir = [] {
        fs::path made = scratch_folder("home");
        setenv("HOME", made.c_str(), 1);
        setenv("CODEX_HOME", (made / ".codex").c_str(), 1);
        return made;
    }();
    return dir;
}

void write(const fs::path& path, std::string_view data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), std::streamsize(data.size()));
}

// The answer readers pass over a line on its type as skimmed: where the skim answers, the parser
// must read the same type.
void skimmed_type_agrees(std::string_view data) {
    for (std::size_t start = 0; start <= data.size();) {
        const std::size_t end = std::min(data.find('\n', start), data.size());
        const std::string_view line = data.substr(start, end - start);
        start = end + 1;
        const std::optional<std::string_view> type = answers::plain_type(line);
        if (!type) continue;
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_object()) continue;
        const auto it = parsed.find("type");
        if (it == parsed.end() || !it->is_string() || it->get_ref<const std::string&>() != *type) std::abort();
    }
}

// The file as where messages went: every rule of the search weighs it.
void search_for(const std::vector<answers::Search>& wanted) {
    answers::Searches searches(nullptr, std::chrono::seconds(5));
    const auto now = answers::Searches::Steady::now();
    searches.want(wanted, now);
    while (!searches.work(now, answers::Searches::Steady::time_point::max())) {
    }
    (void)searches.found();
}
}  // namespace

void sessions(std::string_view data) {
    const fs::path& h = home();
    auto claude_dir = context::sessions_dir(kProject);
    if (!claude_dir) return;
    fs::path claude_file = *claude_dir / (std::string(kSession) + ".jsonl");
    write(claude_file, data);
    (void)context::transcript(kProject, kSession);
    (void)context::last_reply(kProject, kSession);
    (void)context::find_new_session(kProject, 0, {});
    (void)conversations::scan(kProject, {kSession}, {}, 0);
    answers::FollowFile claude_answers(answers::Agent::Claude, claude_file);
    (void)claude_answers.read();
    skimmed_type_agrees(data);
    // A line of it as what was sent (Codex's first is its session's): the file as where it went.
    const std::string first(data.substr(0, data.find('\n')));
    search_for({answers::Search{answers::Agent::Claude, kProject, first, 0, {}},
                answers::Search{answers::Agent::Claude, kProject, "/clear", 0, {}},
                answers::Search{answers::Agent::Claude, kProject, first, 0, {}, kSession}});
    (void)subagents::steps(claude_file);
    write(*claude_dir / kSession / "subagents" / "agent-a1b2c3.jsonl", data);
    (void)subagents::list_at(kProject, kSession, 0);

    write(h / ".codex" / "sessions" / "2025" / "01" / "02" / "rollout-2025-01-02T03-04-05-x.jsonl", data);
    (void)codex::find_new_session(kProject, 0, {});
    answers::FollowFile codex_answers(answers::Agent::Codex, h / ".codex" / "sessions" / "2025" / "01" / "02" /
                                                              "rollout-2025-01-02T03-04-05-x.jsonl");
    (void)codex_answers.read();
    const std::size_t last_line = data.rfind('\n');
    const std::string last(last_line == std::string_view::npos ? data : data.substr(last_line + 1));
    search_for({answers::Search{answers::Agent::Codex, kProject, last, 0, {}}});
    (void)codex::parse_ts(data);
}

}  // namespace fuzz
