// Tool arguments and the checks a start request passes.
#include "workers/tool_args.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(ToolArgs, WorkerIdIsAWholeNumberOrZero) {
    // Each case pairs raw JSON with the expected id: only a non-negative whole number under
    // "worker_id" in an object gives an id, and text, negatives, fractions, null, a missing key or
    // a non-object all give 0.
    struct Case {
        const char* args;
        std::uint64_t id;
    } cases[] = {
        {R"({"worker_id":3})", 3},
        {R"({"worker_id":"3"})", 0},
        {R"({"worker_id":-3})", 0},
        {R"({"worker_id":3.5})", 0},
        {R"({"worker_id":null})", 0},
        {R"({})", 0},
        {R"(null)", 0},
        {R"([3])", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(workers::worker_id_of(json::parse(c.args)), c.id) << c.args;
    // Numbers built in code are signed; a whole number counts all the same.
    EXPECT_EQ(workers::worker_id_of(json{{"worker_id", 3}}), 3u);
    // nlohmann::json stores a parsed 3 as unsigned but a 3 built in code as signed, so these two
    // lines check that both forms are handled and that the sign is still checked.
    EXPECT_EQ(workers::worker_id_of(json{{"worker_id", -3}}), 0u);
}

TEST(ToolArgs, RoleIsTrimmedAndCut) {
    // U+3000 is an ideographic space, so trimming covers Unicode whitespace as well as ASCII
    // spaces.
    EXPECT_EQ(workers::role_of(json{{"role", " Reviewer\u3000"}}), "Reviewer");
    // 30 characters are cut to the first 24: all six x and then 18 y.
    EXPECT_EQ(workers::role_of(json{{"role", std::string(6, 'x') + std::string(24, 'y')}}),
              std::string(6, 'x') + std::string(18, 'y'));
    std::string hebrew;
    for (int i = 0; i < 30; ++i) hebrew += "\u05d0";
    // The cut counts characters, not bytes, so 30 two-byte letters keep 24 of them, which is 48
    // bytes.
    EXPECT_EQ(workers::role_of(json{{"role", hebrew}}), hebrew.substr(0, 48));  // 24 two-byte letters
    // A role made only of spaces counts as no role, the same as a value that isn't text.
    EXPECT_EQ(workers::role_of(json{{"role", "   "}}), std::nullopt);
    EXPECT_EQ(workers::role_of(json{{"role", 5}}), std::nullopt);
}

TEST(ToolArgs, StartChecksInTheirOrder) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string off = "Workers are switched off in Quillmesh's Settings.";
    const std::string nested = "Workers can't start workers of their own; tell your lead instead.";
    const std::string empty = "Give the worker a title and a task.";
    // Limits count characters after trimming: 80 two-byte é with a space on each side passes, but
    // 81 ASCII letters fail.
    const std::string long_ = "The title (80) or task (20,000 characters) is too long.";
    // The NUL case builds its string with an explicit length of 7, so the byte inside it isn't
    // lost.
    const std::string nul = "The title and task can't hold a NUL character.";
    const std::string full = "This agent already has 8 workers; stop one first.";
    struct Case {
        const char* what;
        json args;
        // The cases read Caller as a switched-on flag, an is-a-worker flag and the current worker
        // count; {} is accepted, so its defaults pass every check.
        workers::Caller caller;
        std::string error;  // empty: accepted
    } cases[] = {
        {"accepted, trimmed", {{"title", " T "}, {"task", "do it\n"}}, {}, ""},
        {"off beats being a worker", {{"title", "T"}, {"task", "x"}}, {false, true, 0}, off},
        {"a worker cannot start workers", {{"title", "T"}, {"task", "x"}}, {true, true, 0}, nested},
        {"title of spaces", {{"title", "   "}, {"task", "x"}}, {}, empty},
        {"task not a text", {{"title", "T"}, {"task", 5}}, {}, empty},
        {"80 characters and 20,000 multi-byte ones",
         {{"title", " " + repeat("\u00e9", 80) + " "}, {"task", repeat("\u05d0", 20000)}},
         {},
         ""},
        {"a NUL in the task", {{"title", "T"}, {"task", std::string("do\0 rm", 7)}}, {}, nul},
        {"81 characters", {{"title", repeat("a", 81)}, {"task", "x"}}, {}, long_},
        {"20,001 characters", {{"title", "T"}, {"task", repeat("a", 20001)}}, {}, long_},
        {"an eighth worker", {{"title", "T"}, {"task", "x"}}, {true, false, 7}, ""},
        {"a ninth worker", {{"title", "T"}, {"task", "x"}}, {true, false, 8}, full},
    };
    for (const auto& c : cases) {
        auto result = workers::check_start(c.args, c.caller);
        if (c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<workers::StartRequest>(result)) << c.what;
        } else {
            // ASSERT stops the test at the wrong kind of result, because std::get would throw on
            // it.
            ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
            EXPECT_EQ(std::get<std::string>(result), c.error) << c.what;
        }
    }
    // Trimming also applies to the role and drops the task's trailing newline.
    auto ok = std::get<workers::StartRequest>(
        workers::check_start(json{{"title", " T "}, {"task", "do it\n"}, {"role", " QA "}}, workers::Caller{}));
    EXPECT_EQ(ok.title, "T");
    EXPECT_EQ(ok.task, "do it");
    EXPECT_EQ(ok.role, "QA");
}
