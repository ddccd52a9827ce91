#pragma once
// The sync handle the main struct holds, and the "icloud-sync" worker behind it: the worker
// writes this machine's record into <synced folder>/Quillmesh and reads the other machines'.
// The two meet in one mutex-guarded record, held only to copy values.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clock/clock.h"
#include "cloud_sync/mac_setup.h"

namespace cloud_sync {

inline constexpr std::string_view kNoFolderMessage = "Choose a synced folder in Settings, Sync.";
inline constexpr std::string_view kFolderMissingMessage = "The synced folder is not there. Check it in Settings, Sync.";
inline constexpr std::string_view kPrepareFailedMessage = "Could not prepare the setup.";
inline constexpr std::string_view kWriteFailedMessage = "Could not write to the synced folder.";

struct Shared {
    std::mutex mutex;
    std::optional<MacSetup> pending;
    std::filesystem::path folder;  // the synced folder the user chose; empty when none
    bool due = false;
    std::vector<MacSetup> others;
    std::optional<std::string> last_sync;
    std::optional<std::string> error;
    std::map<std::string, std::optional<std::string>> github_cache;
    std::uint64_t rounds = 0;  // finished rounds, so the window knows when there is news
};

// What the worker needs of the world; tests replace the clock, the sleep and git.
struct WorkerHooks {
    std::function<app::Instant()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The output of "git remote get-url origin" in the folder, none when git gave none.
    std::function<std::optional<std::string>(const std::string& folder)> remote;
    // "HH:MM" of the local clock now.
    std::function<std::string()> clock_text;
    // Told after every round; the window looks at what changed, and draws only if that shows.
    std::function<void()> round_done;

    static WorkerHooks system(std::function<void()> round_done);
};

class Worker {
public:
    Worker(std::shared_ptr<Shared> shared, WorkerHooks hooks);
    // One turn of the loop: a round when one is wanted (true), else one nap.
    bool turn();
    [[noreturn]] void run();

private:
    void round(MacSetup record, const std::filesystem::path& synced);
    std::optional<std::string> github_of(const std::string& folder);

    std::shared_ptr<Shared> shared_;
    WorkerHooks hooks_;
    app::Instant last_round_;
};

class CloudSync {
public:
    CloudSync();
    // Starts the worker the first time; later calls do nothing.
    void start(std::function<void()> round_done);
    // The same with other hooks (tests).
    void start_with(WorkerHooks hooks);
    // Replaces the record waiting to be written and the folder to write it in; with force the
    // next write is due at once (a later unforced publish keeps that).
    void publish(MacSetup record, std::filesystem::path synced_folder, bool force);
    // Forgets the record to write and the other machines; the worker idles.
    void stop();
    std::vector<MacSetup> others() const;
    // (last sync time, error)
    std::pair<std::optional<std::string>, std::optional<std::string>> status() const;

    // The record waiting to be written, if any, and whether a write is due at once.
    std::optional<MacSetup> pending() const;
    bool forced() const;
    bool started() const { return started_; }
    // How many rounds have finished: the window looks again when this moved.
    std::uint64_t rounds() const;

private:
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

// <synced folder>/Quillmesh, where the records live.
std::filesystem::path records_folder(const std::filesystem::path& synced_folder);

}  // namespace cloud_sync
