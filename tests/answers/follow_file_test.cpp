// A conversation file followed as the agent appends to it, and the watch that follows the files
// of several agents on its own thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>

#include "answers/follow_file.h"
#include "answers/watch.h"
#include "context/context.h"
#include "support/eventually.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

using answers::Event;
using Kind = answers::Event::Kind;
using testing_support::eventually;

namespace {

std::string limit_line(const std::string& stamp) {
    return R"({"type":"assistant","timestamp":")" + stamp +
           R"(","message":{"content":[{"type":"text","text":"You've hit your 5-hour limit · resets 4:19am"}]},"isApiErrorMessage":true,"error":"rate_limit"})"
           "\n";
}
std::string sent_line(const std::string& text) {
    return R"({"type":"user","timestamp":"2025-12-15T04:21:00.000Z","message":{"role":"user","content":")" + text +
           "\"}}\n";
}
const std::string kAnswer = R"({"type":"assistant","timestamp":"2025-12-15T04:22:00.000Z","message":{"content":[{"type":"text","text":"Done."}]}})"
                            "\n";

void append(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
}

}  // namespace

TEST(FollowFile, TakesWhatIsAddedLineByLineAsItComes) {
    testing_support::TempHome home;
    const auto path = home.root() / "c.jsonl";
    answers::FollowFile file(answers::Agent::Claude, path);
    EXPECT_FALSE(file.read()) << "not there yet";

    const std::string limit = limit_line("2025-12-15T04:19:03.000Z");
    // Half a line is kept until the rest comes.
    append(path, limit.substr(0, 40));
    EXPECT_FALSE(file.read());
    append(path, limit.substr(40));
    EXPECT_TRUE(file.read());
    ASSERT_TRUE(file.latest().limit);
    EXPECT_EQ(file.latest().limit->at_ms, 1'765'772'343'000u);
    EXPECT_FALSE(file.read()) << "nothing new";

    append(path, sent_line("continue"));
    EXPECT_TRUE(file.read());
    ASSERT_TRUE(file.latest().sent);
    append(path, kAnswer);
    EXPECT_TRUE(file.read());
    EXPECT_FALSE(file.latest().limit);

    // Written anew, shorter: read from its start.
    std::ofstream(path, std::ios::trunc) << limit_line("2025-12-15T05:00:00.000Z");
    EXPECT_TRUE(file.read());
    ASSERT_TRUE(file.latest().limit);
    EXPECT_EQ(file.latest().limit->at_ms, 1'765'774'800'000u);
}

TEST(FollowFile, ABigFileIsReadFromItsLastPartAndALineTooLongIsLeftOut) {
    testing_support::TempHome home;
    const auto path = home.root() / "c.jsonl";
    {
        std::ofstream out(path, std::ios::binary);
        out << sent_line("first");
        // Tool output of a long session: more than the first read takes, in one line.
        out << R"({"type":"user","message":{"content":[{"type":"tool_result","content":")"
            << std::string(answers::FollowFile::kFirstRead, 'x') << "\"}]}}\n";
        out << limit_line("2025-12-15T04:19:03.000Z");
    }
    answers::FollowFile file(answers::Agent::Claude, path);
    EXPECT_TRUE(file.read());
    EXPECT_TRUE(file.latest().limit) << "the line cut by the first read is no entry";
    EXPECT_TRUE(file.latest().from_middle);
    EXPECT_EQ(file.latest().first_ms, 1'765'772'343'000u);

    // A line past the longest kept is skipped up to its end; the next one counts.
    answers::FollowFile fed(answers::Agent::Claude, path);
    fed.feed(std::string(answers::FollowFile::kLongestLine + 10, 'y'));
    fed.feed(std::string(10, 'y') + "\n" + kAnswer);
    EXPECT_TRUE(fed.latest().answer);
}

TEST(FollowFile, WhatIsNoFileIsNotRead) {
    testing_support::TempHome home;
    const auto fifo = home.root() / "fifo.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    answers::FollowFile file(answers::Agent::Claude, fifo);
    EXPECT_FALSE(file.read()) << "a FIFO is refused without waiting for a writer";
    answers::FollowFile folder(answers::Agent::Claude, home.root());
    EXPECT_FALSE(folder.read());
}

TEST(AnswerWatch, FollowsEachAgentsFileOnItsThreadAndTellsWhatChanged) {
    testing_support::TempHome home;
    const std::string project = (home.root() / "project").string();
    const std::string id = "0b6f4b8e-5a2c-4c1e-9d7f-3e2a1b0c9d8e";
    const answers::Source claude{answers::Agent::Claude, project, id};
    const std::string codex_id = "0199a1b2-0000-7000-8000-00000000000a";
    const answers::Source codex{answers::Agent::Codex, "", codex_id};

    std::atomic<int> told{0};
    answers::Watch watch([&] { ++told; });
    watch.follow({claude, codex});
    // Neither file is there yet, nor the Claude sessions folder: they are looked for.
    const auto dir = *context::sessions_dir(project);
    std::filesystem::create_directories(dir);
    const auto claude_file = dir / (id + ".jsonl");
    append(claude_file, limit_line("2025-12-15T04:19:03.000Z"));
    ASSERT_TRUE(eventually([&] { auto l = watch.latest(claude); return l && l->limit; }));
    const int before = told;
    append(claude_file, kAnswer);
    ASSERT_TRUE(eventually([&] { auto l = watch.latest(claude); return l && !l->limit && l->answer; }));
    EXPECT_GT(told, before);

    const auto day = home.home() / ".codex" / "sessions" / "2025" / "12" / "15";
    std::filesystem::create_directories(day);
    append(day / ("rollout-2025-12-15T04-00-00-" + codex_id + ".jsonl"),
           R"({"timestamp":"2025-12-15T04:19:03.000Z","type":"event_msg","payload":{"type":"task_complete","error":{"message":"You've hit your usage limit."}}})"
           "\n");
    ASSERT_TRUE(eventually([&] { auto l = watch.latest(codex); return l && l->limit; }));

    // A file let go is no longer known.
    watch.follow({codex});
    EXPECT_FALSE(watch.latest(claude));
    EXPECT_TRUE(watch.latest(codex));
}

namespace {

// A tool's output of exactly `bytes` bytes, line feed included: no entry.
std::string tool_output(std::size_t bytes) {
    const std::string head = R"({"type":"user","message":{"content":[{"type":"tool_result","content":")";
    const std::string tail = "\"}]}}\n";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

}  // namespace

// A file grown in place by gigabytes kept the watch busy for minutes, and another tab's limit
// waited as long: a growth past a first read is read as one.
TEST(FollowFile, AGrowthPastAFirstReadIsReadAsAFirstRead) {
    testing_support::TempHome home;
    const auto path = home.root() / "c.jsonl";
    append(path, limit_line("2025-12-15T04:19:03.000Z"));
    answers::FollowFile file(answers::Agent::Claude, path);
    ASSERT_TRUE(file.read());
    EXPECT_FALSE(file.latest().from_middle);
    EXPECT_EQ(file.latest().first_ms, 1'765'772'343'000u);

    // The agent answered in the part left out: the limit read before is no longer known to stand.
    // The part read starts with a whole line, the message sent.
    const std::string sent = sent_line("continue");
    append(path, kAnswer + tool_output(answers::FollowFile::kFirstRead) + sent +
                     tool_output(answers::FollowFile::kFirstRead - sent.size()));
    EXPECT_TRUE(file.read());
    const answers::Latest& latest = file.latest();
    EXPECT_FALSE(latest.limit);
    EXPECT_FALSE(latest.answer) << "the answer was never read";
    EXPECT_TRUE(latest.from_middle);
    EXPECT_EQ(latest.first_ms, 1'765'772'460'000u) << "04:21:00, the message sent";
    EXPECT_EQ(latest.last_sent_ms, 1'765'772'460'000u);
    EXPECT_TRUE(latest.answers) << "the file records answers all the same";
}

// Quitting waited for a read of a large file to its end.
TEST(FollowFile, AStopEndsAReadBetweenItsBlocks) {
    testing_support::TempHome home;
    const auto path = home.root() / "c.jsonl";
    append(path, limit_line("2025-12-15T04:19:03.000Z") + tool_output(3 << 20) + kAnswer);
    std::atomic<bool> stop{false};
    answers::FollowFile file(answers::Agent::Claude, path, &stop);
    // The program quits while the first block is taken.
    file.on_entry([&](const Event&) { stop = true; });
    file.read();
    EXPECT_TRUE(file.latest().limit);
    EXPECT_FALSE(file.latest().answer) << "read on past the stop";
    stop = false;
    file.read();
    EXPECT_TRUE(file.latest().answer) << "what is left is read later";
}

TEST(FollowFile, EntriesAreToldApartByTheirPlaceAndNoneComesAfterTheRead) {
    testing_support::TempHome home;
    const auto path = home.root() / "c.jsonl";
    testing_support::ManualClock clock;
    clock.ms = 1'765'773'000'000;  // 04:30
    answers::FollowFile file(answers::Agent::Claude, path, nullptr, clock);
    // Two limits written without a time, something sent between them: two limits.
    const std::string limit =
        R"({"type":"assistant","message":{"content":[{"type":"text","text":"Limit reached"}]},"isApiErrorMessage":true,"error":"rate_limit"})"
        "\n";
    append(path, limit);
    ASSERT_TRUE(file.read());
    ASSERT_TRUE(file.latest().limit);
    EXPECT_EQ(file.latest().limit->place, 0u);
    const std::string sent = sent_line("continue");
    append(path, sent + limit);
    ASSERT_TRUE(file.read());
    ASSERT_TRUE(file.latest().limit);
    EXPECT_EQ(file.latest().limit->place, limit.size() + sent.size());
    EXPECT_EQ(file.latest().limit->at_ms, 0u);

    // Stamped an hour after our clock: it came at the read, not later.
    append(path, sent + limit_line("2025-12-15T05:30:00.000Z"));
    ASSERT_TRUE(file.read());
    ASSERT_TRUE(file.latest().limit);
    EXPECT_EQ(file.latest().limit->at_ms, clock.ms);
    EXPECT_EQ(file.latest().limit->place, 2 * (limit.size() + sent.size()));
    EXPECT_EQ(file.latest().last_sent_ms, 1'765'772'460'000u) << "a time before the read stands";
}

// However the file is made, a read takes only what was added since the last: each entry once.
TEST(FollowFile, WhatWasReadIsNotReadAgain) {
    namespace fs = std::filesystem;
    const std::string limit = limit_line("2025-12-15T04:19:03.000Z");
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> make;  // the file followed, as first read
        std::function<void(const fs::path& path)> then;     // what happens to it before the next read
        int entries;                                         // taken in all
    } cases[] = {
        {"no line feed at its end",
         [&](const fs::path& dir) {
             append(dir / "c.jsonl", limit + sent_line("continue").substr(0, 50));
             return dir / "c.jsonl";
         },
         [](const fs::path& path) { append(path, sent_line("continue").substr(50) + kAnswer); }, 3},
        // Its last part is read: the hole before it costs nothing more.
        {"a 2 GB sparse file",
         [&](const fs::path& dir) {
             const fs::path path = dir / "c.jsonl";
             append(path, limit);
             fs::resize_file(path, 2ull << 30);
             append(path, "\n" + limit);
             return path;
         },
         [](const fs::path& path) { append(path, kAnswer); }, 2},
        {"a link to a file elsewhere",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "elsewhere");
             append(dir / "elsewhere" / "c.jsonl", limit);
             fs::create_symlink(dir / "elsewhere" / "c.jsonl", dir / "c.jsonl");
             return dir / "c.jsonl";
         },
         [](const fs::path& path) { append(fs::read_symlink(path), kAnswer); }, 2},
        // Read anew: what was taken before is not in it any more.
        {"cut short and written again",
         [&](const fs::path& dir) {
             append(dir / "c.jsonl", limit + kAnswer);
             return dir / "c.jsonl";
         },
         [&](const fs::path& path) { std::ofstream(path, std::ios::trunc) << limit; }, 3},
        {"a FIFO",
         [](const fs::path& dir) {
             mkfifo((dir / "c.jsonl").c_str(), 0600);
             return dir / "c.jsonl";
         },
         [](const fs::path&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        answers::FollowFile file(answers::Agent::Claude, c.make(home.root()));
        int taken = 0;
        file.on_entry([&](const Event&) { ++taken; });
        file.read();
        EXPECT_FALSE(file.read()) << "nothing new";
        c.then(file.path());
        file.read();
        EXPECT_FALSE(file.read()) << "nothing new";
        EXPECT_EQ(taken, c.entries);
    }
}
