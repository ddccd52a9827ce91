/*
 * Publishes this machine's setup record into a synced folder and reads the records that other
 * machines left there, on one detached thread. CloudSync and its Worker share a Shared block under
 * one mutex. publish stores the latest record, folder and force flag. The worker's turn copies
 * these out, runs a round without the lock, then stores the other records, the error text, the
 * clock time and the round count, which the const getters copy out under the lock. Rounds run once
 * a minute, or sooner when forced, and only while a record is pending.
 */
#include "cloud_sync/cloud_sync.h"

#include <pthread.h>

#include <thread>

#include "cloud_sync/portable_path.h"
#include "cloud_sync/record_file.h"
#include "cloud_sync/shareable_url.h"
#include "git_sync/git_sync.h"
#include "safe_file/durable_file.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace cloud_sync {

namespace {

// A pending record is written again once this long has passed since the last round, even if
// nothing changed.
constexpr auto kPeriod = std::chrono::seconds(60);
// Idle sleep between checks, so a forced round starts within about half a second.
constexpr auto kNap = std::chrono::milliseconds(500);
constexpr std::size_t kMaxRecords = 1000;

// Stops at the first directory error or after kMaxRecords records; files that cannot be read or
// parsed are skipped.
std::vector<MacSetup> read_others(const std::filesystem::path& dir, const std::string& own_id) {
    std::vector<MacSetup> out;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end && out.size() < kMaxRecords; it.increment(ec)) {
        const std::string name = utf8_text::to_valid(it->path().filename().string());
        if (!name.starts_with("mac-") || !name.ends_with(".json")) continue;
        auto text = safe_file::read_whole(it->path(), kMaxRecordBytes);
        if (!text) continue;
        auto record = read_record(*text);
        // Sync tools leave conflict copies beside the record, and a stale copy of our own
        // record must never pass for another machine: only "mac-<its id>.json" counts.
        if (!record || record->mac_id == own_id || record_file_name(record->mac_id) != name) continue;
        out.push_back(std::move(*record));
    }
    return out;
}

}  // namespace

std::filesystem::path records_folder(const std::filesystem::path& synced_folder) { return synced_folder / "Quillmesh"; }

WorkerHooks WorkerHooks::system(std::function<void()> round_done) {
    WorkerHooks h;
    h.now = [] { return app::system_clock().now(); };
    h.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    h.remote = [](const std::string& folder) {
        return git_sync::git(folder, {"remote", "get-url", "origin"}, std::chrono::seconds(8));
    };
    h.clock_text = [] { return app::local_clock(app::system_clock().now_ms()); };
    h.round_done = std::move(round_done);
    return h;
}

// Starting last_round_ one period back makes the first turn with a pending record run a round at
// once.
Worker::Worker(std::shared_ptr<Shared> shared, WorkerHooks hooks)
    : shared_(std::move(shared)), hooks_(std::move(hooks)), last_round_(hooks_.now() - kPeriod) {}

// Copies the shared fields out under the lock so that the round's git calls and file writes run
// without holding it; returns true only when a round ran.
bool Worker::turn() {
    std::optional<MacSetup> record;
    std::filesystem::path synced;
    bool due = false;
    {
        std::lock_guard lock(shared_->mutex);
        due = shared_->due;
        record = shared_->pending;
        synced = shared_->folder;
    }
    const app::Instant now = hooks_.now();
    const bool wanted = due || now - last_round_ >= kPeriod;
    if (!record || !wanted) {
        hooks_.sleep(kNap);
        return false;
    }
    last_round_ = now;
    {
        // due is cleared before the round, so a forced publish that arrives during the round
        // leaves it set and brings another round at the next turn.
        std::lock_guard lock(shared_->mutex);
        shared_->due = false;
    }
    round(std::move(*record), synced);
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->rounds;
    }
    if (hooks_.round_done) hooks_.round_done();
    return true;
}

void Worker::run() {
    for (;;) {
        try {
            turn();
        } catch (...) {
            // A round that threw (memory) is simply tried again at the next period.
            hooks_.sleep(kNap);
        }
    }
}

// Caches results per folder, including absent addresses, so git runs at most once per folder; the
// lock is not held while git runs.
std::optional<std::string> Worker::github_of(const std::string& folder) {
    {
        std::lock_guard lock(shared_->mutex);
        if (auto it = shared_->github_cache.find(folder); it != shared_->github_cache.end()) return it->second;
    }
    std::optional<std::string> address;
    if (auto out = hooks_.remote(folder)) {
        std::string trimmed(utf8_text::trim(utf8_text::to_valid(*out)));
        if (!trimmed.empty() && is_shareable_url(trimmed)) address = std::move(trimmed);
    }
    std::lock_guard lock(shared_->mutex);
    shared_->github_cache[folder] = address;
    return address;
}

// A missing or unset folder only replaces the error; others and last_sync keep their earlier
// values.
void Worker::round(MacSetup record, const std::filesystem::path& synced) {
    std::error_code ec;
    if (synced.empty() || !std::filesystem::is_directory(synced, ec)) {
        std::lock_guard lock(shared_->mutex);
        shared_->error = std::string(synced.empty() ? kNoFolderMessage : kFolderMissingMessage);
        return;
    }
    for (SharedProject& p : record.projects) {
        // The remote is looked up with the local path before the path is made portable. Only this
        // copy of the record changes, not the pending one.
        p.github = github_of(p.path);
        p.path = to_portable(p.path);
    }
    const std::filesystem::path dir = records_folder(synced);
    app::make_dirs(dir);

    std::optional<std::string> message;
    auto name = record_file_name(record.mac_id);
    auto bytes = name ? record_bytes(record) : std::nullopt;
    if (!bytes)
        message = std::string(kPrepareFailedMessage);
    // Hidden while half-written, so that no sync tool carries it to another computer.
    else if (!app::write_durably_via(dir / *name, dir / ("." + *name + ".tmp"), *bytes, 0600))
        message = std::string(kWriteFailedMessage);

    // Other machines' records are read even when writing ours failed. A successful round stores no
    // message, which clears the earlier error.
    std::vector<MacSetup> others = read_others(dir, record.mac_id);
    const std::string at = hooks_.clock_text();
    std::lock_guard lock(shared_->mutex);
    shared_->others = std::move(others);
    shared_->error = std::move(message);
    shared_->last_sync = at;
}

CloudSync::CloudSync() : shared_(std::make_shared<Shared>()) {}

void CloudSync::start(std::function<void()> round_done) { start_with(WorkerHooks::system(std::move(round_done))); }

void CloudSync::start_with(WorkerHooks hooks) {
    if (started_) return;
    started_ = true;
    try {
        // The thread holds its own reference to the Shared block, so that block outlives the
        // CloudSync object.
        std::thread([shared = shared_, hooks = std::move(hooks)]() mutable {
            pthread_setname_np(pthread_self(), "icloud-sync");
            Worker(std::move(shared), std::move(hooks)).run();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: sync stays quiet, as if the folder never answered.
    }
}

void CloudSync::publish(MacSetup record, std::filesystem::path synced_folder, bool force) {
    std::lock_guard lock(shared_->mutex);
    shared_->pending = std::move(record);
    shared_->folder = std::move(synced_folder);
    // Force is sticky: an unforced publish keeps it set until the worker starts a round. Each
    // publish replaces the earlier record, so only the latest is ever written.
    shared_->due = shared_->due || force;
}

// The thread keeps running and just naps while no record is pending.
void CloudSync::stop() {
    std::lock_guard lock(shared_->mutex);
    shared_->pending.reset();
    shared_->others.clear();
}

std::vector<MacSetup> CloudSync::others() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->others;
}

std::pair<std::optional<std::string>, std::optional<std::string>> CloudSync::status() const {
    std::lock_guard lock(shared_->mutex);
    return {shared_->last_sync, shared_->error};
}

std::optional<MacSetup> CloudSync::pending() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pending;
}

std::uint64_t CloudSync::rounds() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->rounds;
}

bool CloudSync::forced() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->due;
}

}  // namespace cloud_sync
