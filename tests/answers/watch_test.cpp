// The answer watch's thread: files read again by themselves whatever other folders do, folders
// watched again when they move, and a watch that ends with no descriptor left to wake it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "answers/told.h"
#include "answers/wake.h"
#include "answers/watch.h"
#include "context/context.h"
#include "process/runner.h"
#include "support/eventually.h"
#include "support/temp_home.h"

using answers_testing::Told;

namespace {

const std::string kClaudeId = "0b6f4b8e-5a2c-4c1e-9d7f-3e2a1b0c9d8e";
const std::string kCodexId = "0199a1b2-0000-7000-8000-00000000000a";

const std::string kLimit =
    R"({"type":"assistant","timestamp":"2025-12-15T04:19:03.000Z","message":{"content":[{"type":"text","text":"You've hit your 5-hour limit · resets 4:19am"}]},"isApiErrorMessage":true,"error":"rate_limit"})"
    "\n";
const std::string kAnswer =
    R"({"type":"assistant","timestamp":"2025-12-15T04:22:00.000Z","message":{"content":[{"type":"text","text":"Done."}]}})"
    "\n";
const std::string kSent =
    R"({"type":"user","timestamp":"2025-12-15T04:18:00.000Z","message":{"role":"user","content":"hello"}})"
    "\n";
const std::string kCodexAnswer =
    R"({"timestamp":"2025-12-15T04:19:03.000Z","type":"event_msg","payload":{"type":"agent_message","message":"Working."}})"
    "\n";

void append(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
}

std::filesystem::path codex_file(const testing_support::TempHome& home) {
    return home.home() / ".codex" / "sessions" / "2025" / "12" / "15" /
           ("rollout-2025-12-15T04-00-00-" + kCodexId + ".jsonl");
}

}  // namespace

// With the sessions folder moved aside and made again, a limit written there stayed unread for as
// long as another agent kept writing in its own folder.
TEST(AnswerWatch, AFileIsReadAgainWhateverOtherFoldersDo) {
    struct Case {
        const char* name;
        bool folder_above;  // what moves: the file's folder, or the one above it
        int read_again_ms;
    } cases[] = {
        // inotify tells of the move: the folder is watched again by its path, whenever it is read
        // again by itself.
        {"the file's folder", false, 3'600'000},
        // Nothing tells: the file read again by itself finds it.
        {"the folder above", true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        const std::string project = (home.root() / "project").string();
        const answers::Source claude{answers::Agent::Claude, project, kClaudeId};
        const answers::Source codex{answers::Agent::Codex, "", kCodexId};
        const auto dir = *context::sessions_dir(project);
        append(dir / (kClaudeId + ".jsonl"), kAnswer);
        append(codex_file(home), kCodexAnswer);

        Told told;
        answers::Watch watch([&] { told(); }, {.read_again_ms = c.read_again_ms, .look_for_ms = 50});
        watch.follow({claude, codex});
        ASSERT_TRUE(told.until([&] {
            auto l = watch.latest(claude);
            return l && l->answer;
        }));

        // The other agent writes all along, until the limit is read.
        std::atomic<bool> read{false};
        std::thread other([&] {
            while (!read) {
                append(codex_file(home), kCodexAnswer);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const auto moved = c.folder_above ? dir.parent_path() : dir;
        std::filesystem::rename(moved, moved.string() + ".aside");
        // The conversation goes on in the folder made again: read, and then followed there.
        append(dir / (kClaudeId + ".jsonl"), kSent + kAnswer);
        EXPECT_TRUE(told.until([&] {
            auto l = watch.latest(claude);
            return l && l->last_sent_ms;
        }));
        append(dir / (kClaudeId + ".jsonl"), kLimit);
        EXPECT_TRUE(told.until([&] {
            auto l = watch.latest(claude);
            return l && l->limit;
        }));
        read = true;
        other.join();
    }
}

// Started by the case below as a program of its own, which has no descriptor left.
TEST(AnswerWatchNoDescriptorsAsChild, StillReadsAndEnds) {
    const char* folder = std::getenv("QUILLMESH_ANSWERS_FOLDER");
    if (!folder) GTEST_SKIP() << "runs only when started by the case below";
    const std::string project = std::string(folder) + "/project";
    const answers::Source claude{answers::Agent::Claude, project, kClaudeId};
    append(*context::sessions_dir(project) / (kClaudeId + ".jsonl"), kLimit);

    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(files.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    {
        answers::Wake wake;
        ASSERT_EQ(wake.fd(), -1) << "neither an eventfd nor a pipe";
    }
    Told told;
    {
        answers::Watch watch([&] { told(); }, {.read_again_ms = 50, .look_for_ms = 50});
        watch.follow({claude});
        watch.search({answers::Search{answers::Agent::Claude, project, "/clear", 1, {}}});
        // Descriptors again: inotify stays out of reach, but the file is read by time.
        for (int fd : taken) ::close(fd);
        EXPECT_TRUE(told.until([&] {
            auto l = watch.latest(claude);
            return l && l->limit;
        }));
    }
    std::cout << "ended\n";
}

// With no descriptor left for its eventfd the watch's thread waited on nothing, and quitting
// never ended.
TEST(AnswerWatch, EndsWithNoDescriptorLeftToWakeIt) {
    testing_support::TempHome home;
    process::Command command(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=AnswerWatchNoDescriptorsAsChild.*"});
    command.env.set("QUILLMESH_ANSWERS_FOLDER", home.root().string());
    command.timeout_ms = 60'000;
    const process::Result result = process::run(command);
    ASSERT_TRUE(result.ok()) << result.out << result.err;
    EXPECT_NE(result.out.find("ended"), std::string::npos) << result.out;
}
