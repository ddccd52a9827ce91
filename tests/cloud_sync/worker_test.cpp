// The sync worker: its cadence on a manual clock, two machines sharing one synced folder, and
// what it does with files it did not expect.
#include <gtest/gtest.h>

#include "cloud_sync/cloud_sync.h"
#include "cloud_sync/record_file.h"
#include "support/temp_home.h"

using namespace std::chrono_literals;
using cloud_sync::MacSetup;
using cloud_sync::SharedProject;
using testing_support::TempHome;

namespace {

// One machine: its handle's shared state and a worker turned by hand on a manual clock.
struct Machine {
    std::shared_ptr<cloud_sync::Shared> shared = std::make_shared<cloud_sync::Shared>();
    app::Instant clock = app::Instant(std::chrono::hours(1000));
    std::map<std::string, int> git_calls;
    std::map<std::string, std::string> remotes;
    int rounds_told = 0;
    std::unique_ptr<cloud_sync::Worker> worker;

    Machine() {
        cloud_sync::WorkerHooks h;
        h.now = [this] { return clock; };
        h.sleep = [this](std::chrono::milliseconds d) { clock += d; };
        h.remote = [this](const std::string& folder) -> std::optional<std::string> {
            ++git_calls[folder];
            if (auto it = remotes.find(folder); it != remotes.end()) return it->second;
            return std::nullopt;
        };
        h.clock_text = [] { return std::string("09:05"); };
        h.round_done = [this] { ++rounds_told; };
        worker = std::make_unique<cloud_sync::Worker>(shared, std::move(h));
    }

    void publish(MacSetup m, const std::filesystem::path& folder, bool force) {
        std::lock_guard lock(shared->mutex);
        shared->pending = std::move(m);
        shared->folder = folder;
        shared->due = shared->due || force;
    }
    std::vector<MacSetup> others() {
        std::lock_guard lock(shared->mutex);
        return shared->others;
    }
    std::optional<std::string> error() {
        std::lock_guard lock(shared->mutex);
        return shared->error;
    }
    // Turns until a round runs; the naps move the clock. Gives up after `limit`.
    bool round_within(std::chrono::milliseconds limit) {
        const auto end = clock + limit;
        while (clock <= end)
            if (worker->turn()) return true;
        return false;
    }
};

MacSetup record(std::string id, std::vector<SharedProject> projects = {}) {
    MacSetup m;
    m.mac_id = id;
    m.mac_name = "machine " + id;
    m.projects = std::move(projects);
    return m;
}

}  // namespace

TEST(SyncWorker, FirstRoundAtOnceThenEverySixtySecondsOrWhenForced) {
    TempHome home;
    Machine m;
    EXPECT_FALSE(m.worker->turn());  // nothing published: a nap
    m.publish(record("a1"), home.root(), false);
    EXPECT_TRUE(m.worker->turn());
    EXPECT_EQ(m.rounds_told, 1);
    EXPECT_FALSE(m.round_within(59s));
    EXPECT_TRUE(m.round_within(2s));
    m.publish(record("a1"), home.root(), true);
    EXPECT_TRUE(m.worker->turn());
    EXPECT_FALSE(m.worker->turn());  // the force was used up
    m.publish(record("a1"), home.root(), true);
    m.publish(record("a1"), home.root(), false);  // a later publish keeps a pending force
    EXPECT_TRUE(m.worker->turn());
}

TEST(SyncWorker, TwoMachinesSeeEachOtherNeverThemselves) {
    TempHome home;
    const auto synced = home.root() / "Sync";
    std::filesystem::create_directories(synced);
    const std::string site = (home.home() / "code" / "site").string();
    Machine a, b;
    a.remotes[site] = "  git@github.com:a/site.git\n";
    a.remotes["/srv/secret"] = "https://me:token@github.com/a/secret";
    a.publish(record("aa", {{"site", site, std::nullopt, true, 2, false}, {"secret", "/srv/secret", std::nullopt, false, std::nullopt}}), synced, true);
    b.publish(record("bb"), synced, true);
    ASSERT_TRUE(a.worker->turn());
    ASSERT_TRUE(b.worker->turn());
    ASSERT_TRUE(a.round_within(61s));

    ASSERT_EQ(a.others().size(), 1u);
    EXPECT_EQ(a.others()[0].mac_id, "bb");
    ASSERT_EQ(b.others().size(), 1u);
    const MacSetup seen = b.others()[0];
    EXPECT_EQ(seen.mac_id, "aa");
    ASSERT_EQ(seen.projects.size(), 2u);
    EXPECT_EQ(seen.projects[0].path, "~/code/site");
    EXPECT_EQ(seen.projects[0].github, "git@github.com:a/site.git");
    EXPECT_EQ(seen.projects[0].color, 2);
    EXPECT_EQ(seen.projects[1].github, std::nullopt);  // a password never travels
    // The remote is asked once per folder in a run, a refusal included.
    EXPECT_EQ(a.git_calls[site], 1);
    EXPECT_EQ(a.git_calls["/srv/secret"], 1);
    EXPECT_FALSE(a.error());
    EXPECT_TRUE(std::filesystem::exists(synced / "Quillmesh" / "mac-aa.json"));
    EXPECT_FALSE(std::filesystem::exists(synced / "Quillmesh" / "mac-aa.json.tmp"));
}

// The record is written through a hidden file, which sync tools leave alone: a folder in the way
// of the hidden name stops the write, one in the way of a visible name does not.
TEST(SyncWorker, TheHalfWrittenRecordIsHidden) {
    const std::pair<std::string, bool> cases[] = {{".mac-aa.json.tmp", false}, {"mac-aa.json.tmp", true}};
    for (const auto& [in_the_way, written] : cases) {
        TempHome home;
        const auto synced = home.root() / "Sync";
        std::filesystem::create_directories(synced / "Quillmesh" / in_the_way / "x");
        Machine m;
        m.publish(record("aa"), synced, true);
        ASSERT_TRUE(m.worker->turn());
        EXPECT_EQ(std::filesystem::exists(synced / "Quillmesh" / "mac-aa.json"), written) << in_the_way;
        EXPECT_EQ(m.error(), written ? std::nullopt : std::optional(std::string(cloud_sync::kWriteFailedMessage)));
    }
}

TEST(SyncWorker, StrayConflictBrokenAndHugeFilesAreSkipped) {
    TempHome home;
    const auto synced = home.root() / "Sync";
    const auto dir = synced / "Quillmesh";
    const std::string good = *cloud_sync::record_bytes(record("cc"));
    testing_support::write_file(dir / "mac-cc.json", good);
    testing_support::write_file(dir / ".mac-dd.json.tmp", *cloud_sync::record_bytes(record("dd")));
    testing_support::write_file(dir / "mac-ee.json.tmp", *cloud_sync::record_bytes(record("ee")));
    testing_support::write_file(dir / "notes-ff.json", *cloud_sync::record_bytes(record("ff")));
    // A sync tool's conflict copy, and a stale copy of this machine's own record under another name.
    testing_support::write_file(dir / "mac-cc.sync-conflict-20260101.json", *cloud_sync::record_bytes(record("gg")));
    testing_support::write_file(dir / "mac-hh.json", *cloud_sync::record_bytes(record("me")));
    testing_support::write_file(dir / "mac-ii.json", R"({"mac_id":"ii","projects":[{"color":"x"}]})");
    testing_support::write_file(
        dir / "mac-jj.json", R"({"mac_id":"jj","mac_name":")" + std::string(cloud_sync::kMaxRecordBytes, 'x') + "\"}");
    std::filesystem::create_directories(dir / "mac-kk.json");  // a folder
    Machine m;
    m.publish(record("me"), synced, true);
    ASSERT_TRUE(m.worker->turn());
    ASSERT_EQ(m.others().size(), 1u);
    EXPECT_EQ(m.others()[0].mac_id, "cc");
    EXPECT_EQ(testing_support::read_file(dir / "mac-cc.json"), good);  // nothing of theirs touched
}

TEST(SyncWorker, FolderErrors) {
    TempHome home;
    Machine m;
    m.publish(record("me"), "", true);
    ASSERT_TRUE(m.worker->turn());
    EXPECT_EQ(m.error(), std::string(cloud_sync::kNoFolderMessage));
    EXPECT_FALSE(m.shared->last_sync);

    m.publish(record("me"), home.root() / "gone", true);
    ASSERT_TRUE(m.worker->turn());
    EXPECT_EQ(m.error(), std::string(cloud_sync::kFolderMissingMessage));
    EXPECT_FALSE(m.shared->last_sync);

    // "Quillmesh" is a plain file: the record cannot be written, the others are still read.
    testing_support::write_file(home.root() / "Sync" / "Quillmesh", "x");
    m.publish(record("me"), home.root() / "Sync", true);
    ASSERT_TRUE(m.worker->turn());
    EXPECT_EQ(m.error(), std::string(cloud_sync::kWriteFailedMessage));
    EXPECT_EQ(m.shared->last_sync, "09:05");

    m.publish(record("../me"), home.root(), true);
    ASSERT_TRUE(m.worker->turn());
    EXPECT_EQ(m.error(), std::string(cloud_sync::kPrepareFailedMessage));
}

TEST(SyncWorker, HandleStopForgetsTheRecordAndTheOthers) {
    cloud_sync::CloudSync sync;
    MacSetup m = record("me");
    sync.publish(m, "/x", false);
    EXPECT_FALSE(sync.forced());
    sync.publish(m, "/x", true);
    sync.publish(m, "/x", false);
    EXPECT_TRUE(sync.forced());
    sync.stop();
    EXPECT_FALSE(sync.pending());
    EXPECT_TRUE(sync.others().empty());
}
