// Which conversation file a message sent from a tab went to, found on the answer watch's thread
// in real files (lines as claude 2.1.347 and codex 0.177.3 wrote them at /clear, /resume and
// /new, at times set here) with the real inotify.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>

#include "answers/told.h"
#include "answers/watch.h"
#include "context/context.h"
#include "support/temp_home.h"

using answers::Agent;
using answers::Search;
using answers_testing::Told;

namespace {

std::uint64_t now_ms() {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string stamp(std::uint64_t ms) {
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms % 1000));
    return text;
}

std::string claude_message(const std::string& text, std::uint64_t ms) {
    return R"({"parentUuid":"c2e3092b-6d75-4ca4-948b-b0db95a2332a","isSidechain":false,"promptId":"b581e8de-ab35-4d6b-bb2a-77393095f763","type":"user","message":{"role":"user","content":")" +
           text + R"("},"uuid":"840fdf92-02be-42c2-b80b-e9c26e81616d","timestamp":")" + stamp(ms) +
           R"(","permissionMode":"auto","origin":{"kind":"human"},"promptSource":"typed","turnOrigin":"human","userType":"external","entrypoint":"cli","cwd":"/home/user/project","version":"2.1.347","gitBranch":"HEAD"})"
           "\n";
}

// What /clear writes first in the new conversation's file.
std::string claude_clear(std::uint64_t ms) {
    return R"({"parentUuid":null,"isSidechain":false,"type":"user","message":{"role":"user","content":"<local-command-caveat>The command below was run directly in Claude Code, not sent to you as a request, and its output goes straight to the user. It's recorded here as context for later messages.</local-command-caveat>"},"isMeta":true,"rowSource":"harness","uuid":"9568e032-8863-4c78-9c04-41132f1a458e","timestamp":")" +
           stamp(ms + 17) +
           R"(","userType":"external","entrypoint":"cli","cwd":"/home/user/project","version":"2.1.347","gitBranch":"HEAD"})"
           "\n"
           R"({"parentUuid":"9568e032-8863-4c78-9c04-41132f1a458e","isSidechain":false,"type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n            <command-message>clear</command-message>\n            <command-args></command-args>"},"uuid":"bd718804-3dde-4654-b585-d12b85d9d7b4","timestamp":")" +
           stamp(ms) +
           R"(","rowSource":"local","userType":"external","entrypoint":"cli","cwd":"/home/user/project","version":"2.1.347","gitBranch":"HEAD"})"
           "\n";
}

std::string codex_meta(const std::string& id, const std::string& cwd, std::uint64_t ms) {
    return R"({"timestamp":")" + stamp(ms) +
           R"(","type":"session_meta","payload":{"account_scoped":true,"session_id":")" + id + R"(","id":")" + id +
           R"(","timestamp":")" + stamp(ms) + R"(","cwd":")" + cwd +
           R"(","originator":"codex-tui","cli_version":"0.177.3","source":"vscode","model_provider":"openai"}})"
           "\n";
}

std::string codex_message(const std::string& text, std::uint64_t ms) {
    return R"({"timestamp":")" + stamp(ms) +
           R"(","ordinal":11,"type":"response_item","payload":{"type":"message","id":"msg_01a279da-36e6-7062-a42d-5fe259942056","role":"user","content":[{"type":"input_text","text":")" +
           text +
           R"("}]}})"
           "\n";
}

void append(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
}

const std::string kOld = "d39ed4df-c920-43a3-be31-0b607c9551f0";  // the conversation the tab follows
const std::string kNew = "8ad09c29-eabf-4d39-b7d3-1594bcedef70";
const std::string kOther = "4f0927b4-0305-4378-aea8-2ec8d13b388e";

const std::string kThird = "6b1d2c3e-1111-4222-8333-944455566677";

struct Claude {
    testing_support::TempHome home;
    std::string project = (home.root() / "project").string();
    std::filesystem::path dir = *context::sessions_dir(project);
    std::filesystem::path file(const std::string& id) const { return dir / (id + ".jsonl"); }

    // A search found in a file written after all else: once it is, the watch has read what was
    // written before it.
    const std::string last_id = "0c0c0c0c-0000-4000-8000-000000000001";
    Search last(std::uint64_t sent) const {
        return Search{Agent::Claude, project, "the last thing written here", sent, {kOld}};
    }
    void write_last(std::uint64_t sent) const {
        append(file(last_id), claude_message("the last thing written here", sent + 500));
    }
};

// The folder with a watch over it.
struct Watched : Claude {
    Told told;
    answers::Watch watch{[this] { told(); }};
    // Writes the last file and waits until the watch has read all that was written before it.
    bool settle(std::uint64_t sent) {
        write_last(sent);
        return told.until([&] { return watch.found(last(sent)) == last_id; });
    }
};

}  // namespace

TEST(AnswerSearch, ClaudesClearIsFoundInTheNewFileByTheCommandThenByAMessage) {
    Claude claude;
    const std::uint64_t sent = now_ms();
    append(claude.file(kOld), claude_message("hello", sent - 60'000));
    Told told;
    answers::Watch watch([&] { told(); });
    const Search clear{Agent::Claude, claude.project, "/clear", sent, {kOld}};
    watch.search({clear});
    append(claude.file(kNew), claude_clear(sent + 150));
    ASSERT_TRUE(told.until([&] { return watch.found(clear) == kNew; }));

    // The next message goes there too; the command's answer stays.
    const std::uint64_t later = now_ms();
    const Search next{Agent::Claude, claude.project, "second message", later, {kOld}};
    watch.search({clear, next});
    append(claude.file(kNew), claude_message("second message", later + 98));
    ASSERT_TRUE(told.until([&] { return watch.found(next) == kNew; }));
    EXPECT_EQ(watch.found(clear), kNew);

    // Dropped, it is forgotten.
    watch.search({next});
    EXPECT_FALSE(watch.found(clear));
}

// /resume takes up an older conversation, which said the same earlier on.
TEST(AnswerSearch, ClaudesResumeIsFoundInTheOlderFile) {
    Claude claude;
    const std::uint64_t sent = now_ms();
    append(claude.file(kOld), claude_message("hello", sent - 30'000));
    append(claude.file(kOther),
           claude_message("third message", sent - 3'600'000) + claude_message("hello", sent - 3'500'000));
    append(claude.file(kNew), claude_message("third message", sent - 3'000'000));
    Told told;
    answers::Watch watch([&] { told(); });
    const Search third{Agent::Claude, claude.project, "third message", sent, {kOld}};
    watch.search({third});
    append(claude.file(kOther), claude_message("third message", sent + 300));
    ASSERT_TRUE(told.until([&] { return watch.found(third) == kOther; }));
}

TEST(AnswerSearch, CodexsNewFileIsFoundByTheNextMessage) {
    testing_support::TempHome home;
    const std::string project = (home.root() / "project").string();
    const auto day = home.home() / ".codex" / "sessions" / "2026" / "12" / "15";
    const std::string old_id = "01a279da-09c6-7a30-9cc1-32b139f157f1";
    const std::string new_id = "01a279da-2327-7763-adfd-43d863f079df";
    const std::string elsewhere_id = "01a279da-2327-7763-adfd-000000000001";
    const std::uint64_t sent = now_ms();
    append(day / ("rollout-2026-12-15T13-17-42-" + old_id + ".jsonl"),
           codex_meta(old_id, project, sent - 60'000) + codex_message("hello", sent - 59'000));
    Told told;
    answers::Watch watch([&] { told(); });
    const Search next{Agent::Codex, project, "second message", sent, {old_id}};
    watch.search({next});
    // Another project's agent said the same; this one's new file is written when the message goes.
    append(day / ("rollout-2026-12-15T13-17-48-" + elsewhere_id + ".jsonl"),
           codex_meta(elsewhere_id, project + "-2", sent) + codex_message("second message", sent + 40));
    append(day / ("rollout-2026-12-15T13-17-48-" + new_id + ".jsonl"),
           codex_meta(new_id, project, sent - 5'000) + codex_message("second message", sent + 65));
    ASSERT_TRUE(told.until([&] { return watch.found(next) == new_id; }));

    // "/resume <old id>": the old session's file, whatever else records the message.
    const std::uint64_t later = now_ms();
    const Search resumed{Agent::Codex, project, "after resume", later, {new_id}, old_id};
    const Search unnamed{Agent::Codex, project, "after resume", later, {new_id}};
    watch.search({resumed, unnamed});
    // Another session of the project says the same first.
    const std::string third_id = "01a279da-2327-7763-adfd-000000000003";
    append(day / ("rollout-2026-12-15T13-18-00-" + third_id + ".jsonl"),
           codex_meta(third_id, project, later) + codex_message("after resume", later + 50));
    append(day / ("rollout-2026-12-15T13-17-42-" + old_id + ".jsonl"), codex_message("after resume", later + 80));
    ASSERT_TRUE(told.until([&] { return watch.found(resumed) == old_id; }));
    EXPECT_FALSE(watch.found(unnamed)) << "two files record it";
}

TEST(AnswerSearch, OnlyOneFileThatIsNotKnownIsAnAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // files that record the message before the search starts
        std::vector<std::string> known;
        std::string gone, added;  // then
        std::string found;
    } cases[] = {
        // Which one the agent writes cannot be told, until one is gone.
        {"two files, the first gone", {kNew, kOther}, {}, kNew, "", kOther},
        {"two files, the second gone", {kNew, kOther}, {}, kOther, "", kNew},
        {"a known one", {kNew}, {kNew}, "", kOther, kOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Claude claude;
        const std::uint64_t sent = now_ms();
        for (const std::string& id : c.before) append(claude.file(id), claude_message("fix the build", sent + 100));
        Told told;
        answers::Watch watch([&] { told(); });
        const Search search{Agent::Claude, claude.project, "fix the build", sent, c.known};
        watch.search({search});
        if (!c.gone.empty()) std::filesystem::remove(claude.file(c.gone));
        if (!c.added.empty()) append(claude.file(c.added), claude_message("fix the build", sent + 200));
        EXPECT_TRUE(told.until([&] { return watch.found(search) == c.found; }));
    }
}

TEST(AnswerSearch, ACommandIsFoundOnlyInANewFileThatBeginsWithIt) {
    struct Case {
        const char* name;
        std::function<std::string(std::uint64_t sent)> lines;  // of kNew, written after the command
        bool found;
    } cases[] = {
        {"a new file begun by /clear", [](std::uint64_t sent) { return claude_clear(sent + 150); }, true},
        // Claude's own /clear always begins a file: one in the middle is another's, or an old one.
        {"/clear in the middle of a conversation",
         [](std::uint64_t sent) { return claude_message("hello", sent - 60'000) + claude_clear(sent + 150); }, false},
        {"a file begun by an earlier /clear",
         [](std::uint64_t sent) { return claude_clear(sent - 60'000) + claude_message("more", sent + 100); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        const std::uint64_t sent = now_ms();
        append(w.file(kOld), claude_message("hello", sent - 60'000));
        const Search clear{Agent::Claude, w.project, "/clear", sent, {kOld}};
        w.watch.search({clear, w.last(sent)});
        append(w.file(kNew), c.lines(sent));
        ASSERT_TRUE(w.settle(sent));
        EXPECT_EQ(w.watch.found(clear), c.found ? std::optional(kNew) : std::nullopt);
    }
}

// After "/resume <id>" only that session's file is where the message went.
TEST(AnswerSearch, TheSessionNamedIsTheOnlyFileTaken) {
    struct Case {
        const char* name;
        std::string named;
        std::vector<std::string> known;
        std::optional<std::string> found;
    } cases[] = {
        {"named", kOther, {kOld}, kOther},
        {"named, and known", kOther, {kOld, kOther}, std::nullopt},
        {"named, and silent", kThird, {kOld}, std::nullopt},
        // Two files record it.
        {"not named", "", {kOld}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        const std::uint64_t sent = now_ms();
        append(w.file(kThird), claude_message("hello", sent - 60'000));
        const std::string text = "carry on with the older task please";
        const Search resumed{Agent::Claude, w.project, text, sent, c.known, c.named};
        w.watch.search({resumed, w.last(sent)});
        append(w.file(kNew), claude_message(text, sent + 100));
        append(w.file(kOther), claude_message(text, sent + 120));
        ASSERT_TRUE(w.settle(sent));
        EXPECT_EQ(w.watch.found(resumed), c.found);
    }
}

// The app takes a file found once its own conditions hold, maybe seconds later: the answer is the
// one of now, until the search is dropped.
TEST(AnswerSearch, TheAnswerStaysCurrentUntilTheSearchIsDropped) {
    Claude claude;
    const std::uint64_t sent = now_ms();
    Told told;
    answers::Watch watch([&] { told(); });
    const Search search{Agent::Claude, claude.project, "carry on", sent, {kOld}};
    watch.search({search});
    append(claude.file(kNew), claude_message("carry on", sent + 100));
    ASSERT_TRUE(told.until([&] { return watch.found(search) == kNew; }));

    // The agent goes on there; then a claude outside the program records the same words.
    append(claude.file(kNew), claude_message("and another thing", sent + 900));
    append(claude.file(kOther), claude_message("carry on", sent + 1'500));
    ASSERT_TRUE(told.until([&] { return !watch.found(search); }));
    // That one gone, the first is the one again.
    std::filesystem::remove(claude.file(kOther));
    ASSERT_TRUE(told.until([&] { return watch.found(search) == kNew; }));
}

// Which of two files the tab's agent writes cannot be told: neither is taken, at any moment (a
// search that took the last of two passed the tests before).
TEST(AnswerSearch, OfTwoFilesThatRecordItNeitherIsEverTaken) {
    Claude claude;
    const std::uint64_t sent = now_ms();
    append(claude.file(kNew), claude_message("yes", sent + 100));
    append(claude.file(kOther), claude_message("yes", sent + 500));
    const Search yes{Agent::Claude, claude.project, "yes", sent, {kOld}};
    Told told;
    // Looked at each time the watch tells something changed.
    std::atomic<bool> taken{false};
    std::atomic<const answers::Watch*> looked_at{nullptr};
    answers::Watch watch([&] {
        if (const answers::Watch* w = looked_at.load(); w && w->found(yes)) taken = true;
        told();
    });
    looked_at = &watch;
    watch.search({yes, claude.last(sent)});
    claude.write_last(sent);
    ASSERT_TRUE(told.until([&] { return watch.found(claude.last(sent)) == claude.last_id; }));
    EXPECT_FALSE(watch.found(yes));
    EXPECT_FALSE(taken);
    // Written on, both still record it.
    append(claude.file(kOther), claude_message("something else", sent + 900));
    append(claude.file(kNew), claude_message("something else", sent + 950));
    const Search after{Agent::Claude, claude.project, "something else", sent + 800, {kOld, kOther}};
    watch.search({yes, after});
    ASSERT_TRUE(told.until([&] { return watch.found(after) == kNew; }));
    EXPECT_FALSE(watch.found(yes));
    EXPECT_FALSE(taken);
}

namespace {

// The bytes this process has read so far (read(2), pread(2) and the like).
std::uint64_t bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

void set_mtime(const std::filesystem::path& path, std::uint64_t ms) {
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time_t(ms / 1000), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

// In a folder of 10,000 entries (FIFOs, links to a 2 GB sparse file, to a device, a folder and
// nowhere, the sparse file itself, conversations), all written "since" the messages (an hour
// ahead), each search read every file and every link's target again: 6 GB and 2.5 s of the
// thread's CPU for each message. /clear and then a message sent before its search ended: the
// first search's reads were thrown away, the second read it all again, and the file was found
// after the app had given up on it. Now a link is no conversation, and what was read is read once
// for every search of the folder.
TEST(AnswerSearch, AFolderOfThousandsOfEntriesIsReadOnceForAllItsSearches) {
    namespace fs = std::filesystem;
    Claude claude;
    const std::uint64_t ahead = now_ms() + 3'600'000;
    fs::create_directories(claude.dir);
    auto name = [](int n) {
        char id[40];
        std::snprintf(id, sizeof id, "0b6f4b8e-5a2c-4c1e-9d7f-%012d", n);
        return std::string(id);
    };
    const fs::path sparse = claude.file(name(0));
    std::ofstream(sparse) << claude_message("an older task", now_ms() - 86'400'000);
    fs::resize_file(sparse, 2ull << 30);
    set_mtime(sparse, ahead);
    int n = 1;
    for (; n < 1'000; ++n) ASSERT_EQ(::mkfifo(claude.file(name(n)).c_str(), 0600), 0);
    for (; n < 4'000; ++n) {
        const int kind = n % 4;
        fs::create_symlink(kind == 0   ? sparse
                           : kind == 1 ? fs::path("/dev/zero")
                           : kind == 2 ? claude.home.root()
                                       : claude.home.root() / "nowhere",
                           claude.file(name(n)));
    }
    const std::string older = claude_message("an older task", now_ms() - 86'400'000);
    for (; n < 10'000; ++n) {
        append(claude.file(name(n)), older);
        set_mtime(claude.file(name(n)), ahead);
    }
    append(claude.file(kOld), claude_message("hello", now_ms() - 60'000));

    Told told;
    answers::Watch watch([&] { told(); });
    watch.follow({answers::Source{Agent::Claude, claude.project, kOld}});
    const std::uint64_t before = bytes_read();
    const std::uint64_t sent = now_ms();
    const Search clear{Agent::Claude, claude.project, "/clear", sent, {kOld}};
    watch.search({clear});
    append(claude.file(kNew), claude_clear(sent + 150));
    // A message sent at once, before the command's file is found: its search takes up what was
    // read for the command's.
    const std::uint64_t sent_next = now_ms();
    const Search message{Agent::Claude, claude.project, "carry on please", sent_next, {kOld}};
    watch.search({message});
    append(claude.file(kNew), claude_message("carry on please", sent_next + 40));
    ASSERT_TRUE(told.until([&] { return watch.found(message) == kNew; }));
    const std::uint64_t found = bytes_read();
    // The conversations, the sparse file's last part and head; nothing through a link.
    EXPECT_LT(found - before, 64u << 20);

    // The next message's search reads what was added since.
    const std::uint64_t later = now_ms();
    const Search next{Agent::Claude, claude.project, "and the tests too", later, {kOld}};
    watch.search({next});
    append(claude.file(kNew), claude_message("and the tests too", later + 40));
    ASSERT_TRUE(told.until([&] { return watch.found(next) == kNew; }));
    EXPECT_LT(bytes_read() - found, 1u << 20) << "read again";
}
