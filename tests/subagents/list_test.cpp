/*
 * Tests subagents::list_at, which reads a session's sub-agent folder under a temporary home and
 * returns one SubAgent per agent-<id>.meta.json file. The cases fix how file ages against a given
 * now decide whether an agent is listed and running, how the list is sorted, how the current step
 * comes from the tail of the transcript, how meta fields fall back when missing or malformed, and
 * that odd names, unsafe session ids, fifos and folders give sane entries without blocking.
 * SubagentFolder writes the files and sets their modification times, so every age is exact.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "context/context.h"
#include "subagents/subagent.h"
#include "support/file_times.h"
#include "support/session_records.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using subagents::SubAgent;
using testing_support::set_mtime_ms;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

// Fixed project and session; together they name the folder that list_at is asked about.
const std::string kProject = "/work/shop";
const std::string kSession = "4f1c2a8e-9b7d-4c3e-8a21-0d5e6f7a8b9c";
// kNow is passed to list_at as the current time in ms, so ages do not depend on the real clock.
constexpr std::uint64_t kNow = 1'700'000'000'000;
constexpr std::uint64_t kMinute = 60'000;

// Sub-agents' records are sidechain records of the session.
std::string assistant(const std::string& content) { return testing_support::assistant_record(content, true) + "\n"; }
// Both helpers pass true to mark the record as sidechain and end it with a newline, so records
// join into a JSONL transcript.
std::string user(const std::string& content) { return testing_support::user_record(content, true) + "\n"; }

// The session's sub-agent folder as the agent tool lays it out under the temporary home.
struct SubagentFolder {
    // Built from context::sessions_dir when SubagentFolder is made; every test makes its TempHome
    // before it.
    fs::path dir = *context::sessions_dir(kProject) / kSession / "subagents";

    // One sub-agent: its meta file, and its transcript unless `transcript` is none; both dated
    // `age` ms before kNow.
    void add(const std::string& id, const std::string& meta, std::optional<std::string> transcript, std::uint64_t age) {
        // Meta files are named agent-<id>.meta.json and transcripts agent-<id>.jsonl; list_at
        // pairs them by id.
        fs::path meta_path = write_file(dir / ("agent-" + id + ".meta.json"), meta);
        set_mtime_ms(meta_path, kNow - age);
        if (!transcript) return;
        fs::path jsonl = write_file(dir / ("agent-" + id + ".jsonl"), *transcript);
        set_mtime_ms(jsonl, kNow - age);
    }
};

const std::string kMeta = R"({"agentType":"general-purpose","description":"Explore the repo"})";
const std::string kSaid = assistant(R"([{"type":"text","text":"Looking around."}])");

// Linear search by id; null when the agent was not listed.
const SubAgent* find(const std::vector<SubAgent>& list, const std::string& id) {
    for (const auto& a : list)
        if (a.id == id) return &a;
    return nullptr;
}

}  // namespace

// The ages place the cutoffs: 9 minutes still runs while 11 is finished, exactly 6 hours is listed
// while 1 ms more is not, and without a transcript 60 minutes is listed but 7 hours is not. Only a
// boolean finished true ends an agent early; the string "true" does not.
TEST(SubagentList, RunningFinishedAndGoneByAgeAndFinishedKey) {
    TempHome home;
    SubagentFolder f;
    const std::string finished = R"({"agentType":"Explore","description":"Check tests","finished":true})";
    f.add("nine", kMeta, kSaid, 9 * kMinute);
    f.add("eleven", kMeta, kSaid, 11 * kMinute);
    f.add("six-hours", kMeta, kSaid, 6 * 60 * kMinute);
    f.add("too-old", kMeta, kSaid, 6 * 60 * kMinute + 1);
    f.add("done", finished, kSaid, 0);
    f.add("not-finished", R"({"finished":"true"})", kSaid, 0);
    f.add("unsaved", kMeta, std::nullopt, 60 * kMinute);
    f.add("unsaved-old", kMeta, std::nullopt, 7 * 60 * kMinute);
    // A transcript dated in the future has age 0.
    f.add("future", kMeta, kSaid, 0);
    // Dated 5 minutes after kNow, it counts as age 0 and so as running.
    set_mtime_ms(f.dir / "agent-future.jsonl", kNow + 5 * kMinute);

    auto list = subagents::list_at(kProject, kSession, kNow);
    struct Case {
        const char* id;
        bool listed, running;
        const char* current;
    } cases[] = {
        {"nine", true, true, "Looking around."},
        {"eleven", true, false, "Finished"},
        {"six-hours", true, false, "Finished"},
        {"too-old", false, false, ""},
        {"done", true, false, "Finished"},
        {"not-finished", true, true, "Looking around."},
        {"unsaved", true, false, "Finished (its steps were not saved)"},
        {"unsaved-old", false, false, ""},
        {"future", true, true, "Looking around."},
    };
    for (const auto& c : cases) {
        const SubAgent* a = find(list, c.id);
        ASSERT_EQ(a != nullptr, c.listed) << c.id;
        if (!a) continue;
        EXPECT_EQ(a->running, c.running) << c.id;
        EXPECT_EQ(a->current, c.current) << c.id;
        // Even without a transcript file, the path given is agent-<id>.jsonl beside the meta file.
        EXPECT_EQ(a->transcript, f.dir / ("agent-" + std::string(c.id) + ".jsonl")) << c.id;
    }
    // Seven of the nine remain: too-old and unsaved-old drop out.
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(find(list, "done")->agent_type, "Explore");
    // Without a transcript the meta file dates it.
    EXPECT_EQ(find(list, "unsaved")->modified_ms, kNow - 60 * kMinute);
}

// Running agents come first, newest first, then finished ones newest first; finished at age 0
// still sorts after old-running at 5 minutes.
TEST(SubagentList, RunningFirstThenNewestFirst) {
    TempHome home;
    SubagentFolder f;
    f.add("old-running", kMeta, kSaid, 5 * kMinute);
    f.add("finished", R"({"finished":true})", kSaid, 0);
    f.add("new-running", kMeta, kSaid, 1 * kMinute);
    f.add("older-finished", kMeta, kSaid, 30 * kMinute);
    auto list = subagents::list_at(kProject, kSession, kNow);
    std::vector<std::string> ids;
    for (const auto& a : list) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"new-running", "old-running", "finished", "older-finished"}));
}

// All cases are one minute old, so every agent runs and current is the newest text or tool use
// from an assistant record, tool uses labelled as steps; user records, successful tool results,
// thinking and a broken last line add nothing, and with no step current is Starting….
TEST(SubagentList, CurrentStepIsTheNewestThingTheAgentSaidOrDid) {
    TempHome home;
    SubagentFolder f;
    const std::string tool = assistant(
        R"([{"type":"text","text":"Running them."},{"type":"tool_use","name":"Bash","input":{"description":"Run the tests"}}])");
    // Leading blank lines are skipped, and the first line with text is cut to 90 characters plus
    // an ellipsis.
    const std::string long_text =
        assistant(R"([{"type":"text","text":"\n  )" + std::string(100, 'w') + R"(\nsecond line"}])");
    struct Case {
        const char* id;
        std::string transcript;
        std::string current;
    } cases[] = {
        {"tool-last", kSaid + tool + user(R"([{"type":"tool_result","content":"ok"}])"), "Bash: Run the tests"},
        {"only-user", user(R"("Find the bug")") + user(R"([{"type":"text","text":"more"}])"), "Starting…"},
        {"empty", "", "Starting…"},
        {"broken-last", kSaid + R"({"type":"assistant","message":{"content":[{"type":"te)", "Looking around."},
        {"long", long_text, std::string(90, 'w') + "…"},
        // A thinking-only answer gives no step; the one before it counts.
        {"thinking", kSaid + assistant(R"([{"type":"thinking","thinking":"hm"}])"), "Looking around."},
    };
    for (const auto& c : cases) f.add(c.id, kMeta, c.transcript, kMinute);
    auto list = subagents::list_at(kProject, kSession, kNow);
    for (const auto& c : cases) {
        const SubAgent* a = find(list, c.id);
        ASSERT_TRUE(a) << c.id;
        EXPECT_TRUE(a->running) << c.id;
        EXPECT_EQ(a->current, c.current) << c.id;
    }
}

TEST(SubagentList, CurrentStepReadsOnlyTheTail) {
    TempHome home;
    SubagentFolder f;
    // The answer lies before the last 96 KiB, behind a long run of tool output.
    std::string transcript = kSaid;
    // 40 tool results of over 4,000 bytes each make more than 160,000 bytes, past 96 KiB = 98,304,
    // so the one assistant line lies outside the window read and current stays Starting….
    for (int i = 0; i < 40; ++i)
        transcript += user(R"([{"type":"tool_result","content":")" + std::string(4000, 'o') + R"("}])");
    f.add("busy", kMeta, transcript, kMinute);
    auto list = subagents::list_at(kProject, kSession, kNow);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].current, "Starting…");
}

// description falls back to Subagent when missing, blank, non-string or unreadable, and is
// otherwise kept with its spaces; agentType falls back to agent, but an empty string is kept as it
// is.
TEST(SubagentList, MetaFields) {
    TempHome home;
    SubagentFolder f;
    struct Case {
        const char* id;
        std::string meta;
        const char* description;
        const char* type;
    } cases[] = {
        {"blank", R"({"description":"   ","agentType":""})", "Subagent", ""},
        {"padded", R"({"description":" Explore the repo ","agentType":"Plan"})", " Explore the repo ", "Plan"},
        {"wrong-types", R"({"description":5,"agentType":["x"]})", "Subagent", "agent"},
        {"not-json", "{\"description\":", "Subagent", "agent"},
        {"not-object", "[1,2]", "Subagent", "agent"},
    };
    for (const auto& c : cases) f.add(c.id, c.meta, kSaid, kMinute);
    auto list = subagents::list_at(kProject, kSession, kNow);
    for (const auto& c : cases) {
        const SubAgent* a = find(list, c.id);
        ASSERT_TRUE(a) << c.id;
        EXPECT_EQ(a->description, c.description) << c.id;
        EXPECT_EQ(a->agent_type, c.type) << c.id;
    }
}

TEST(SubagentList, FileNamesThatAreNotMetaFiles) {
    TempHome home;
    SubagentFolder f;
    f.add("", kMeta, kSaid, kMinute);  // "agent-.meta.json": 16 bytes, an empty id
    write_file(f.dir / "agent.meta.json", kMeta);
    write_file(f.dir / "agent-x.meta.json.bak", kMeta);
    write_file(f.dir / "notes.txt", "hi");
    write_file(f.dir / "agent-y.jsonl", kSaid);  // a transcript without a meta file
    auto list = subagents::list_at(kProject, kSession, kNow);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "");
    EXPECT_EQ(list[0].transcript, f.dir / "agent-.jsonl");
}

// started_ms is checked only when it differs from modified_ms, since equal values mean no creation
// time was kept.
TEST(SubagentList, StartedIsTheCreationTimeWhereKept) {
    TempHome home;
    SubagentFolder f;
    const auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    f.add("a", kMeta, kSaid, kMinute);
    auto list = subagents::list_at(kProject, kSession, kNow);
    ASSERT_EQ(list.size(), 1u);
    // The file system may not keep creation times; then the modification time stands in.
    if (list[0].started_ms != list[0].modified_ms) {
        // The file was made after before was read; the 1000 ms allow for the stored creation time
        // differing slightly from the clock reading.
        EXPECT_GE(list[0].started_ms + 1000, std::uint64_t(before));
    }
    // The modification time set by add is reported unchanged.
    EXPECT_EQ(list[0].modified_ms, kNow - kMinute);
}

TEST(SubagentList, NothingToListOrUnsafeSession) {
    TempHome home;
    SubagentFolder f;
    f.add("a", kMeta, kSaid, kMinute);
    // A different session or project finds no folder and gives an empty list.
    EXPECT_TRUE(subagents::list_at(kProject, "other-session", kNow).empty());
    EXPECT_TRUE(subagents::list_at("/elsewhere", kSession, kNow).empty());
    // An id that would climb out of the sessions folder is not followed.
    const std::string climbing =
        "../" + fs::path(*context::sessions_dir(kProject)).filename().string() + "/" + kSession;
    EXPECT_TRUE(subagents::list_at(kProject, climbing, kNow).empty());
    EXPECT_EQ(subagents::list_at(kProject, kSession, kNow).size(), 1u);
}

// A fifo as meta file still gives an entry with the default description, a fifo as transcript
// gives Starting…, and a folder named like a meta file is listed; none of them may make list_at
// wait on a read.
TEST(SubagentList, FifosAndFoldersNeverBlock) {
    TempHome home;
    SubagentFolder f;
    f.add("fifo-meta", kMeta, kSaid, kMinute);
    fs::remove(f.dir / "agent-fifo-meta.meta.json");
    ASSERT_EQ(mkfifo((f.dir / "agent-fifo-meta.meta.json").c_str(), 0600), 0);
    write_file(f.dir / "agent-fifo-log.meta.json", kMeta);
    ASSERT_EQ(mkfifo((f.dir / "agent-fifo-log.jsonl").c_str(), 0600), 0);
    set_mtime_ms(f.dir / "agent-fifo-log.jsonl", kNow - kMinute);
    fs::create_directories(f.dir / "agent-folder.meta.json");
    set_mtime_ms(f.dir / "agent-folder.meta.json", kNow - kMinute);

    auto list = subagents::list_at(kProject, kSession, kNow);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(find(list, "fifo-meta")->description, "Subagent");
    EXPECT_EQ(find(list, "fifo-log")->current, "Starting…");
    // Without a transcript the folder's entry counts as finished though it is only one minute old.
    EXPECT_EQ(find(list, "folder")->current, "Finished (its steps were not saved)");
}
