// The version check and the updates, each on a thread of its own; the window reads the shared
// records only. The three locks are never held together, nor during a child process.
#include "agents/agents.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "gui/repaint.h"
#include "json_value/json_value.h"
#include "process/runner.h"
#include "update/version.h"
#include "utf8_text/utf8_text.h"

namespace agents {

// Keeps one record per tool in kTools (installed version, latest published version, update state)
// in a Shared block that the window thread and detached worker threads hold through a shared_ptr.
// tick decides when a check is due and starts run_check, which reads each tool's version through
// the login shell and its latest version from the registry, then clears checking and sets
// check_done. update marks a tool Updating and starts run_update, which runs the tool's own update
// command, may try a package-manager command after it, and stores how it ended.
struct Agents::Shared {
    explicit Shared(Config c) : config(std::move(c)) {}
    const Config config;

    mutable std::mutex infos_mutex;
    // Indexed in kTools order; every read and write, from any thread, holds infos_mutex.
    std::array<Info, kTools.size()> infos;

    mutable std::mutex checking_mutex;
    // Set by tick before it starts a check and cleared when that check ends, or by tick when no
    // thread could start; while it is set, tick starts no other check.
    bool checking = false;

    mutable std::mutex done_mutex;
    bool check_done = false;
};

namespace {

// A "latest" document is a few kilobytes; a registry that sends more is not answering.
constexpr std::size_t kDocumentCap = 4u << 20;

// A blank command setting runs the tool by its own name, as its tabs do.
std::string command_for(std::size_t tool, const std::string& command) {
    // Trimmed first, so a setting of only spaces counts as blank: for tool 1 it gives "codex".
    if (utf8_text::trim(command).empty()) return std::string(kTools[tool].blank);
    return command;
}

void repaint_soon(const std::shared_ptr<gui::Repaint>& repaint) {
    if (repaint) repaint->request();
}

void run_check(const std::shared_ptr<Agents::Shared>& shared, std::array<std::string, kTools.size()> commands,
               const std::shared_ptr<gui::Repaint>& repaint) {
    // Both slow calls run before the lock is taken, so readers never wait on a child process; each
    // tool's record is stored as soon as it is read, so the first tool's results can show before
    // the second's.
    for (std::size_t i = 0; i < kTools.size(); ++i) {
        std::optional<std::string> installed = version_of(commands[i], shared->config.lookup_limit);
        std::optional<std::string> latest = fetch_latest(shared->config, i);
        std::lock_guard lock(shared->infos_mutex);
        // Stored also when none: a tool that went away shows as not installed.
        shared->infos[i].installed = std::move(installed);
        // A failed fetch keeps what an earlier check found, and is told.
        shared->infos[i].latest_failed = !latest;
        if (latest) shared->infos[i].latest = std::move(latest);
    }
    {
        std::lock_guard lock(shared->checking_mutex);
        shared->checking = false;
    }
    {
        std::lock_guard lock(shared->done_mutex);
        shared->check_done = true;
    }
    repaint_soon(repaint);
}

void run_update(const std::shared_ptr<Agents::Shared>& shared, std::size_t tool, const std::string& command,
                const std::shared_ptr<gui::Repaint>& repaint) {
    const Config& config = shared->config;
    std::optional<std::string> old_version, latest;
    {
        std::lock_guard lock(shared->infos_mutex);
        old_version = shared->infos[tool].installed;
        latest = shared->infos[tool].latest;
    }
    const std::string name = program(command);
    // The tool's own update command comes first: a command setting of "claude --foo" runs "claude
    // update".
    ShellResult last = shell(name + " update", config.update_limit, AtQuit::Finish);
    std::optional<std::string> new_version = version_of(command, config.lookup_limit);

    // For example old 1.0.0, new 1.0.0 and latest 1.0.2: the latest is still newer than what runs,
    // so the package manager is tried.
    if (wants_fallback(old_version, new_version, latest)) {
        ShellResult where = shell("command -v " + name, config.lookup_limit);
        if (auto fallback = fallback_command(tool, where.output)) {
            // last is replaced only when a fallback runs, so the message is built from whichever
            // run came last.
            last = shell(*fallback, config.update_limit, AtQuit::Finish);
            new_version = version_of(command, config.lookup_limit);
        }
    }

    {
        std::lock_guard lock(shared->infos_mutex);
        Info& info = shared->infos[tool];
        info.installed = new_version;
        // Uses info.latest as it is now, which a check finishing during the update may have
        // changed, not the copy taken at the start.
        info.state = final_state(tool, name, old_version, new_version, info.latest, last);
    }
    repaint_soon(repaint);
}

}  // namespace

std::optional<std::string> fetch_latest(const Config& config, std::size_t tool) {
    if (tool >= kTools.size()) return std::nullopt;
    std::string url = config.registry;
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Trailing slashes were stripped above, so a registry setting ending in one or more slashes
    // still yields a single slash before the package name.
    url += "/" + std::string(kTools[tool].npm_package) + "/latest";
    process::Command c({config.curl, "-fsSL", "--max-time", std::to_string(config.fetch_limit.count()), url});
    // curl keeps its own time; ours only stops a curl that hangs past it.
    c.timeout_ms = static_cast<std::uint64_t>(std::chrono::milliseconds(config.fetch_limit).count()) + 5000;
    c.output_cap = kDocumentCap;
    c.ends_at_quit = true;
    process::Result r = process::run(c);
    // -f makes curl exit non-zero on an HTTP error status, so a missing package gives none; output
    // cut at kDocumentCap is not parsed.
    if (!r.ok() || r.truncated) return std::nullopt;
    auto document = app::json::parse(r.out);
    if (!document) return std::nullopt;
    const auto* object = document->get<app::json::Object>();
    if (!object) return std::nullopt;
    // The first "version" key decides: a non-string value there gives none without looking
    // further.
    for (const auto& [key, value] : *object)
        if (key == "version") {
            const auto* text = value.get<std::string>();
            return text ? std::optional<std::string>(*text) : std::nullopt;
        }
    return std::nullopt;
}

Agents::Agents(Config config) : shared_(std::make_shared<Shared>(std::move(config))) {}

void Agents::tick(const std::shared_ptr<gui::Repaint>& repaint, Clock::time_point now, const std::string& claude_cmd,
                  const std::string& codex_cmd, bool force) {
    // With check_every at six hours, a tick five hours after the last start does nothing unless
    // forced.
    bool due = !last_check_ || force || now - *last_check_ >= shared_->config.check_every;
    if (!due) return;
    {
        std::lock_guard lock(shared_->checking_mutex);
        // A forced tick during a running check is dropped, not queued.
        if (shared_->checking) return;
        shared_->checking = true;
    }
    // Set when the check starts, so next_check counts from the start.
    last_check_ = now;
    std::array<std::string, kTools.size()> commands{command_for(0, claude_cmd), command_for(1, codex_cmd)};
    try {
        // The thread holds its own copy of shared_, so the records stay alive if this Agents is
        // destroyed first.
        std::thread([shared = shared_, commands = std::move(commands), repaint] {
            run_check(shared, commands, repaint);
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(shared_->checking_mutex);
        shared_->checking = false;  // tried again at the next due time
    }
}

Info Agents::get(std::size_t tool) const {
    if (tool >= kTools.size()) return {};
    std::lock_guard lock(shared_->infos_mutex);
    return shared_->infos[tool];
}

bool Agents::busy() const {
    {
        std::lock_guard lock(shared_->checking_mutex);
        if (shared_->checking) return true;
    }
    std::lock_guard lock(shared_->infos_mutex);
    for (const Info& info : shared_->infos)
        if (info.state.kind == UpdateState::Kind::Updating) return true;
    return false;
}

// A tool missing either version never counts.
bool Agents::any_update() const {
    std::lock_guard lock(shared_->infos_mutex);
    for (const Info& info : shared_->infos)
        if (info.installed && info.latest && update::newer(*info.latest, *info.installed)) return true;
    return false;
}

bool Agents::check_done() const {
    std::lock_guard lock(shared_->done_mutex);
    return shared_->check_done;
}

std::optional<Agents::Clock::time_point> Agents::next_check() const {
    if (!last_check_) return std::nullopt;
    return *last_check_ + shared_->config.check_every;
}

void Agents::update(const std::shared_ptr<gui::Repaint>& repaint, std::size_t tool, const std::string& command) {
    if (tool >= kTools.size()) return;
    {
        std::lock_guard lock(shared_->infos_mutex);
        UpdateState& state = shared_->infos[tool].state;
        // The test and the mark happen under one lock, so two calls cannot both start updating the
        // same tool.
        if (state.kind == UpdateState::Kind::Updating) return;
        state = {UpdateState::Kind::Updating, {}};
    }
    try {
        // command_for runs here, so a blank setting updates the tool by its own name.
        std::thread([shared = shared_, tool, command = command_for(tool, command), repaint] {
            run_update(shared, tool, command, repaint);
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(shared_->infos_mutex);
        // std::thread throws when it cannot start one; the tool is marked Failed so it does not
        // stay Updating.
        shared_->infos[tool].state = {UpdateState::Kind::Failed, "The update didn't finish."};
    }
}

}  // namespace agents
