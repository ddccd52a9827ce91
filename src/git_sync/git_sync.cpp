// The handle, the background checker and the clone and pull runs.
#include "git_sync/git_sync.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <thread>

#include "utf8_text/utf8_text.h"

namespace git_sync {

namespace {

using namespace std::chrono_literals;

// Time limits: 8 s for quick queries, 25 s for a fetch, 180 s for a clone or pull.
constexpr auto kShortLimit = 8s;
constexpr auto kFetchLimit = 25s;
constexpr auto kRunLimit = 180s;

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void remove(std::vector<std::string>& list, const std::string& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Clamps to 0 when `to` is earlier, so the long is never negative.
long whole_seconds(Instant from, Instant to) {
    return to < from ? 0 : long(std::chrono::duration_cast<std::chrono::seconds>(to - from).count());
}

// `full` means the check fetches from the upstream. `old` carries the last state, so a fetch that
// fails keeps the earlier checked_at.
struct Turn {
    std::string folder;
    bool full = false;
    GitState old;
};

// Which folder is checked this round, and how; nothing when none is due.
std::optional<Turn> choose(Shared& s) {
    // At most one folder per round, by priority. Queued requests come first, after dropping
    // folders no longer watched. Next is any watched folder without a full check in 300 s, then
    // any without a local check in 45 s.
    const Instant now = s.clock.now();
    std::erase_if(s.check_now, [&](const std::string& f) { return !contains(s.watched, f); });
    std::optional<Turn> turn;
    if (!s.check_now.empty()) {
        turn = Turn{s.check_now.front(), true, {}};
        s.check_now.erase(s.check_now.begin());
    }
    for (const std::string& f : s.watched) {
        if (turn) break;
        auto at = s.last_full.find(f);
        // More than 299 whole seconds means at least 300. For example, 299.9 s counts as 299 and
        // is not yet due.
        if (at == s.last_full.end() || whole_seconds(at->second, now) > 299) turn = Turn{f, true, {}};
    }
    for (const std::string& f : s.watched) {
        if (turn) break;
        auto at = s.last_local.find(f);
        if (at == s.last_local.end() || whole_seconds(at->second, now) >= 45) turn = Turn{f, false, {}};
    }
    if (turn) {
        auto old = s.states.find(turn->folder);
        if (old != s.states.end()) turn->old = old->second;
    }
    return turn;
}

bool answered_true(const std::optional<std::string>& out) { return out && utf8_text::trim(*out) == "true"; }

// The git questions of one check, outside the lock.
GitState check(const std::string& folder, bool full, GitState state, const Clock& clock) {
    // Outside a work tree the old state is dropped and a default GitState is returned.
    if (!answered_true(git(folder, {"rev-parse", "--is-inside-work-tree"}, kShortLimit))) return GitState{};
    std::optional<std::string> upstream =
        git(folder, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}"}, kShortLimit);
    // An upstream that prints nothing counts as no upstream, and the ahead and behind counts go to
    // zero.
    state.linked = upstream && !utf8_text::trim(*upstream).empty();
    if (!state.linked) {
        state.behind = state.ahead = 0;
    } else {
        // Only full checks fetch. A failed fetch stamps failed_at and leaves checked_at as it was.
        if (full) {
            const bool fetched =
                git(folder, {"fetch", "--quiet", "--no-tags", "--no-write-fetch-head"}, kFetchLimit).has_value();
            const std::string at = clock.local_hhmm();
            if (fetched) {
                state.checked_at = at;
                state.failed_at.reset();
            } else {
                state.failed_at = at;
            }
        }
        // In HEAD...@{u}, left counts are commits only in HEAD and right counts are commits only
        // upstream, hence the order ahead, behind. If the query fails, the previous counts stay.
        if (auto counts = git(folder, {"rev-list", "--left-right", "--count", "HEAD...@{u}"}, kShortLimit))
            std::tie(state.ahead, state.behind) = parse_counts(*counts);
    }
    // Each porcelain line is one changed path. --no-optional-locks keeps git from writing the
    // index during the status call.
    if (auto status = git(folder, {"--no-optional-locks", "status", "--porcelain", "--ignore-submodules"}, kShortLimit))
        state.changed = count_lines(*status);
    state.is_repo = true;
    return state;
}

// Both timestamps are updated. A repaint is asked for only when a shown count or is_repo changes,
// so a new checked_at alone does not trigger one.
void store(Shared& s, const Turn& turn, GitState state) {
    const Instant now = s.clock.now();
    if (turn.full) s.last_full[turn.folder] = now;
    s.last_local[turn.folder] = now;
    auto old = s.states.find(turn.folder);
    const bool changed = old == s.states.end() || old->second.behind != state.behind ||
                         old->second.ahead != state.ahead || old->second.changed != state.changed ||
                         old->second.is_repo != state.is_repo;
    s.states[turn.folder] = std::move(state);
    if (changed && s.repaint) s.repaint();
}

// The lock is held only while choosing and storing. The slow git calls run without it, so the
// window's calls do not wait on them.
bool one_round(const std::shared_ptr<Shared>& shared) {
    std::optional<Turn> turn;
    {
        std::lock_guard lock(shared->mutex);
        turn = choose(*shared);
    }
    if (!turn) return false;
    GitState state = check(turn->folder, turn->full, turn->old, shared->clock);
    std::lock_guard lock(shared->mutex);
    store(*shared, *turn, std::move(state));
    return true;
}

// Sleeps, waking at once when the handle goes; false then.
bool rest(Shared& s, std::chrono::milliseconds time) {
    std::unique_lock lock(s.mutex);
    // The predicate returns true when stopping is set, so true here means the full time passed
    // without a stop.
    return !s.wake.wait_for(lock, time, [&] { return s.stopping; });
}

// The first round comes after 3 s. Rounds then run 300 ms apart while work is found, or 2 s apart
// when idle. The shared_ptr keeps Shared alive after the handle is gone.
void worker(std::shared_ptr<Shared> shared) {
    try {
        if (!rest(*shared, 3s)) return;
        for (;;) {
            const bool checked = one_round(shared);
            if (!rest(*shared, checked ? std::chrono::milliseconds(300) : std::chrono::milliseconds(2000))) return;
        }
    } catch (...) {
        // The checker is a convenience: when it cannot go on, the sidebar just stops updating.
    }
}

// Frees the folder, records the message, and clears its timestamps. It also queues a full check so
// the sidebar shows the new state. repaint is copied under the lock and called outside it.
void finish(const std::shared_ptr<Shared>& shared, const std::string& folder, std::pair<bool, std::string> outcome,
            const std::string& success) {
    std::function<void()> repaint;
    {
        std::lock_guard lock(shared->mutex);
        remove(shared->busy, folder);
        shared->results.push_back({folder, outcome.first ? success : explain(outcome.second), outcome.first});
        shared->last_full.erase(folder);
        shared->last_local.erase(folder);
        if (!contains(shared->check_now, folder)) shared->check_now.push_back(folder);
        repaint = shared->repaint;
    }
    if (repaint) repaint();
}

// One clone or pull: dropped while the folder has one running.
void run(const std::shared_ptr<Shared>& shared, const std::string& folder, std::vector<std::string> args,
         std::string success, std::function<void()> before = {}) {
    {
        // `busy` holds one entry per folder, so a second request for the same folder returns here.
        std::lock_guard lock(shared->mutex);
        if (contains(shared->busy, folder)) return;
        shared->busy.push_back(folder);
    }
    try {
        std::thread([shared, folder, args = std::move(args), success = std::move(success), before]() {
            // This default message remains if git_long returns without setting its own outcome.
            std::pair<bool, std::string> outcome{false, "git did not say why"};
            try {
                if (before) before();
                outcome = git_long(args, kRunLimit);
            } catch (const std::exception& e) {
                outcome.second = e.what();
            }
            finish(shared, folder, std::move(outcome), success);
        }).detach();
    } catch (const std::system_error& e) {
        // When no thread can be started, the run is reported as failed right away and the folder
        // is freed.
        finish(shared, folder, {false, e.what()}, success);
    }
}

}  // namespace

Clock system_clock() {
    // The steady clock measures intervals, and the local wall time gives the HH:MM shown for
    // checks.
    return Clock{[] { return std::chrono::steady_clock::now(); },
                 [] {
                     std::time_t t = std::time(nullptr);
                     std::tm local{};
                     localtime_r(&t, &local);
                     char text[8];
                     std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
                     return std::string(text);
                 }};
}

GitSync::GitSync() : GitSync(system_clock(), true) {}

// With worker false no thread is started, and rounds run only through round().
GitSync::GitSync(Clock clock, bool worker) : shared_(std::make_shared<Shared>()), use_worker_(worker) {
    shared_->clock = std::move(clock);
}

GitSync::~GitSync() {
    {
        std::lock_guard lock(shared_->mutex);
        // stopping wakes rest() and ends the worker at its next wait.
        shared_->stopping = true;
        shared_->repaint = nullptr;  // the window goes with the handle
    }
    shared_->wake.notify_all();
}

void GitSync::watch(const std::vector<std::string>& folders, std::function<void()> repaint) {
    {
        std::lock_guard lock(shared_->mutex);
        // The first repaint given is kept, and later ones are ignored. The worker thread starts at
        // most once.
        if (shared_->watched != folders) shared_->watched = folders;
        if (!shared_->repaint) shared_->repaint = std::move(repaint);
    }
    if (started_ || !use_worker_) return;
    started_ = true;
    try {
        std::thread(worker, shared_).detach();
    } catch (const std::system_error&) {
        // No checker this run: the sidebar shows no git states.
    }
}

void GitSync::check_now(const std::string& folder) {
    std::lock_guard lock(shared_->mutex);
    auto at = shared_->last_full.find(folder);
    // A folder fully checked within the last 29 whole seconds (under 30 s) is not queued again.
    if (at != shared_->last_full.end() && whole_seconds(at->second, shared_->clock.now()) <= 29) return;
    if (!contains(shared_->check_now, folder)) shared_->check_now.push_back(folder);
}

std::optional<GitState> GitSync::state(const std::string& folder) const {
    std::lock_guard lock(shared_->mutex);
    auto at = shared_->states.find(folder);
    if (at == shared_->states.end()) return std::nullopt;
    return at->second;
}

bool GitSync::busy(const std::string& folder) const {
    std::lock_guard lock(shared_->mutex);
    return contains(shared_->busy, folder);
}

void GitSync::clone_into(const std::string& address, const std::string& folder) {
    // A refused address or folder is reported as a result without running git.
    if (std::optional<std::string> refused = refuse_clone(address, folder)) {
        std::lock_guard lock(shared_->mutex);
        shared_->results.push_back({folder, *refused, false});
        return;
    }
    auto make_parent = [folder] {
        // Only the parent folder is created, because git clone makes the target itself.
        std::error_code ec;  // a parent that cannot be made is git's to report
        std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    };
    run(shared_, folder, {"clone", "--quiet", "--", address, folder}, "Copied from GitHub", make_parent);
}

void GitSync::pull(const std::string& folder) {
    // --ff-only makes the pull fail instead of merging when the histories have diverged.
    run(shared_, folder, {"-C", folder, "pull", "--ff-only", "--no-rebase", "--quiet"}, "Got the updates from GitHub");
}

std::vector<RunResult> GitSync::take_results() {
    std::lock_guard lock(shared_->mutex);
    // Hands over the results gathered so far and leaves the list empty, so each result is taken
    // once.
    return std::exchange(shared_->results, {});
}

// Runs one check synchronously on the caller's thread, the only way rounds run when constructed
// with worker false.
bool GitSync::round() { return one_round(shared_); }

}  // namespace git_sync
