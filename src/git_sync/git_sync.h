#pragma once
// Every project folder checked against its upstream on GitHub in the background, one folder at a
// time; copies from GitHub (clone) and taking GitHub's new commits (fast-forward pull) run on
// threads of their own and leave a message for the window.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace git_sync {

using Instant = std::chrono::steady_clock::time_point;

// One folder's state as of its last check.
struct GitState {
    std::optional<std::string> checked_at;  // local "HH:MM" of the last successful fetch
    std::optional<std::string> failed_at;   // the same of the last failed one, until one succeeds
    std::uint32_t behind = 0;               // upstream commits the current branch lacks
    std::uint32_t ahead = 0;                // local commits the upstream lacks
    std::uint32_t changed = 0;              // files changed and not committed
    bool is_repo = false;
    bool linked = false;  // the current branch has an upstream

    // The sidebar's text; nothing for a folder that is not a repository.
    std::optional<std::string> describe() const;
    bool operator==(const GitState&) const = default;
};

// One finished clone or pull.
struct RunResult {
    std::string folder;
    std::string message;
    bool ok = false;
    bool operator==(const RunResult&) const = default;
};

// Monotonic time for the schedule and the local clock for the times shown; tests move both.
struct Clock {
    std::function<Instant()> now;
    std::function<std::string()> local_hhmm;
};
Clock system_clock();

// The state the UI thread, the checker and the run threads share, behind `mutex`.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;  // the checker's sleeps end early when it should stop
    bool stopping = false;
    std::vector<std::string> watched;
    std::vector<std::string> check_now;
    std::vector<std::string> busy;
    std::vector<RunResult> results;
    std::map<std::string, GitState> states;
    std::map<std::string, Instant> last_full;
    std::map<std::string, Instant> last_local;
    Clock clock;
    std::function<void()> repaint;
};

// The handle the main struct keeps.
class GitSync {
public:
    GitSync();
    // With another clock; `worker` false: nothing checks in the background (tests call round()).
    GitSync(Clock clock, bool worker);
    ~GitSync();
    GitSync(const GitSync&) = delete;
    GitSync& operator=(const GitSync&) = delete;

    // The folders to check, in sidebar order; starts the checker the first time. Every frame.
    void watch(const std::vector<std::string>& folders, std::function<void()> repaint);
    // A full check of the folder before any other, unless it had one less than 30 s ago.
    void check_now(const std::string& folder);
    std::optional<GitState> state(const std::string& folder) const;
    // Whether a clone or pull runs for the folder.
    bool busy(const std::string& folder) const;
    // Copies the repository at `address` into `folder` on a thread of its own.
    void clone_into(const std::string& address, const std::string& folder);
    // Takes the upstream's new commits into the folder (fast-forward only) on a thread.
    void pull(const std::string& folder);
    // The finished runs in order of completion; they are gone from the handle afterwards.
    std::vector<RunResult> take_results();

    // One round of the checker: checks the folder whose turn it is. False when none was due.
    bool round();
    // Before the first watch: no checker in the background; rounds run only through round().
    void without_worker() { use_worker_ = false; }

private:
    std::shared_ptr<Shared> shared_;
    bool use_worker_ = true;
    bool started_ = false;
};

// ---- the pieces below are the handle's; tests use them directly ----

// git with "-C folder" and `args`: its output when it exited with 0 within the limit.
std::optional<std::string> git(const std::string& folder, const std::vector<std::string>& args,
                               std::chrono::seconds limit);
// git with exactly `args`: (exited with 0 in time, its error output or a text of its own).
std::pair<bool, std::string> git_long(const std::vector<std::string>& args, std::chrono::seconds limit);

// git's error output as a message for the user.
std::string explain(std::string_view error_output);

// "ahead behind" of rev-list --left-right --count; none when it gives nothing.
std::pair<std::uint32_t, std::uint32_t> parse_counts(std::string_view rev_list);
// Non-blank lines of a status listing.
std::uint32_t count_lines(std::string_view status);

// Why a clone from `address` into `folder` must not run, or nothing when it may.
std::optional<std::string> refuse_clone(const std::string& address, const std::string& folder);

}  // namespace git_sync
