// The sub-agents of a Claude session, from the "subagents" folder beside its transcript.
#include "subagents/subagent.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "context/context.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace subagents {

namespace {

using nlohmann::json;

// Lists a session's sub-agents from the "agent-<id>.meta.json" names in its "subagents" folder.
// For each entry, list_at dates the transcript, or the meta file when the transcript cannot be
// stat'd, and reads the capped meta JSON. It marks the agent running when the transcript exists,
// "finished" is not true and the date is under 10 minutes old. Agents that are not running and are
// more than 6 hours old are dropped. A running agent's newest step comes from current_step, which
// scans its 96 KiB tail backwards. list supplies the clock for list_at, and the result is sorted
// at the end.
constexpr std::uint64_t kRunningMs = 600'000;    // written to within 10 minutes
constexpr std::uint64_t kListedMs = 21'600'000;  // 6 hours
constexpr std::size_t kCurrentTailBytes = 98'304;
// Meta files hold three keys; anything far larger is not one.
constexpr std::size_t kMetaCap = 1024 * 1024;

constexpr std::string_view kPrefix = "agent-";
constexpr std::string_view kSuffix = ".meta.json";

// Creation time in ms since the epoch, where the file system keeps one.
std::optional<std::uint64_t> birth_ms(const std::filesystem::path& path) {
    // The birth time is used only when statx reports it and its seconds are not negative. For
    // example, tv_sec 1000 and tv_nsec 500000000 give 1000500.
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME) ||
        st.stx_btime.tv_sec < 0)
        return std::nullopt;
    return std::uint64_t(st.stx_btime.tv_sec) * 1000 + st.stx_btime.tv_nsec / 1'000'000;
}

bool has_metadata(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The newest thing the agent said or did, from the end of its transcript.
std::string current_step(const std::filesystem::path& transcript) {
    auto tail = tail_of(transcript, kCurrentTailBytes);
    std::string_view rest = tail ? std::string_view(*tail) : std::string_view();
    while (!rest.empty()) {
        // Walks lines from the end toward the start. A trailing newline yields an empty last line,
        // which fails to parse and is skipped. In each assistant record the last tool or text step
        // wins, cut to 90 characters.
        auto start = rest.rfind('\n', rest.size() - 1);
        std::string_view line = start == std::string_view::npos ? rest : rest.substr(start + 1);
        rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
        json record = json::parse(line, nullptr, false);
        if (!record.is_object() || record.value("type", json()) != "assistant") continue;
        auto found = steps_of(record);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if (it->kind == "tool" || it->kind == "text") return one_line(it->text, 90);
    }
    return "Starting\u2026";
}

}  // namespace

std::vector<SubAgent> list(const std::string& project_folder, const std::string& session_id) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // A clock before the epoch is clamped to 0.
    return list_at(project_folder, session_id, ms < 0 ? 0 : std::uint64_t(ms));
}

std::vector<SubAgent> list_at(const std::string& project_folder, const std::string& session_id, std::uint64_t now_ms) {
    auto sessions = context::sessions_dir(project_folder);
    // The id names a folder: one holding "/" or ".." would reach outside the sessions folder.
    if (!sessions || !context::session_safe(session_id)) return {};
    const std::filesystem::path folder = *sessions / session_id / "subagents";
    std::vector<SubAgent> out;
    safe_file::FolderScan scan(folder);
    while (auto entry = scan.next()) {
        std::string name = utf8_text::to_valid(*entry);
        // Names of up to 15 characters cannot hold both "agent-" and ".meta.json" without overlap.
        // "agent-.meta.json", at 16 characters, passes with an empty id.
        if (name.size() <= kPrefix.size() + kSuffix.size() - 1 || !name.starts_with(kPrefix) ||
            !name.ends_with(kSuffix))
            continue;
        SubAgent agent;
        agent.id = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        agent.transcript = folder / ("agent-" + agent.id + ".jsonl");
        const std::filesystem::path meta_path = folder / name;
        // When the transcript cannot be stat'd, both the age and the birth time come from the meta
        // file, and the agent can never count as running.
        const bool missing = !has_metadata(agent.transcript);
        const std::filesystem::path& dated = missing ? meta_path : agent.transcript;
        agent.modified_ms = mtime_ms(dated);

        json meta;
        if (auto text = safe_file::read_whole(meta_path, kMetaCap)) meta = json::parse(*text, nullptr, false);
        // Unreadable, oversized or non-object meta becomes an empty object, so the lookups below
        // fall back to their defaults.
        if (!meta.is_object()) meta = json::object();

        // A date in the future counts as age 0.
        const std::uint64_t age = now_ms > agent.modified_ms ? now_ms - agent.modified_ms : 0;
        const bool finished = meta.value("finished", json()) == true;
        agent.running = !missing && !finished && age < kRunningMs;
        // For example, an agent that is not running and is 7 hours old is left out.
        if (!agent.running && age > kListedMs) continue;

        auto description = meta.find("description");
        bool described = description != meta.end() && description->is_string() &&
                         !utf8_text::trim(description->get_ref<const std::string&>()).empty();
        agent.description = described ? description->get<std::string>() : "Subagent";
        auto type = meta.find("agentType");
        agent.agent_type = type != meta.end() && type->is_string() ? type->get<std::string>() : "agent";
        // Falls back to the modified time where the file system keeps no birth time.
        agent.started_ms = birth_ms(dated).value_or(agent.modified_ms);
        if (agent.running)
            agent.current = current_step(agent.transcript);
        else
            agent.current = missing ? "Finished (its steps were not saved)" : "Finished";
        out.push_back(std::move(agent));
    }
    // The sort is stable, so agents with the same running state and time keep their folder order.
    std::stable_sort(out.begin(), out.end(), [](const SubAgent& a, const SubAgent& b) {
        if (a.running != b.running) return a.running;
        return a.modified_ms > b.modified_ms;
    });
    return out;
}

}  // namespace subagents
