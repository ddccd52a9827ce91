// Which conversation file a message sent from a tab went to, found on the answer watch's thread
// in real files (lines as claude 2.1.347 and codex 0.177.3 wrote them at /clear, /resume and
// /new, at times set here) with the real inotify.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>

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

struct Claude {
    testing_support::TempHome home;
    std::string project = (home.root() / "project").string();
    std::filesystem::path dir = *context::sessions_dir(project);
    std::filesystem::path file(const std::string& id) const { return dir / (id + ".jsonl"); }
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
