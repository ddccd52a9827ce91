// Usage limits read from what the fake agents answered, which they record in their conversation
// files as the real ones do, while their screens do what threw the screen's reading off: a footer
// redrawn where it stood, a whole redraw after a resize, a limit's words quoted in their work, an
// editor opened as the limit shows.
#include "app/limit_turns.h"
#include "context/context.h"

using namespace std::chrono_literals;
using namespace limit_turns;
using testing_support::Knobs;

namespace {

std::string five_hour(std::uint64_t reset) {
    return "You've hit your 5-hour limit \u00b7 resets " + clock_words(reset) + " (UTC)";
}

}  // namespace

// The agent continues by itself after its reset (claude's own continue) and is answered by the
// same limit for the next day, drawn over the old one's row or with the whole screen drawn again:
// that is tomorrow's limit and nothing else. Answered by a reply, it is continuing.
TEST_F(UsageLimitTurns, ItsOwnContinueAnsweredByTheSameLimitIsTomorrowsLimitWhereverItIsDrawn) {
    struct Case {
        const char* what;
        const char* answer;
        const char* draw;
    } cases[] = {
        {"the limit again, drawn in place", "limit", "place"},
        {"the limit again, with the whole screen drawn again", "limit", "redraw"},
        {"a reply", "reply", "place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        project(std::string("own-") + c.answer + c.draw, app::TabKind::Claude);
        // Its reset a minute ahead; its own continue comes 3 s after the limit (as it would after
        // the reset).
        const std::uint64_t reset = (term::now_ms() / kSecond + 60) * kSecond;
        const std::string line = five_hour(reset);
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                     {"FAKE_AGENT_LIMIT_TEXT", line},
                     {"FAKE_AGENT_LIMIT_RESET", std::to_string(reset / kSecond)},
                     {"FAKE_AGENT_LATER", std::string("3 own-continue ") + c.answer + " " + c.draw}});
        app::Tab& tab = start(line.substr(0, 20));
        const std::string hit = "agent hit its usage limit. It will continue " + limits::when(reset, term::now_ms()) + ".";
        ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 2; }))
            << testing::PrintToString(notes) << "\n" << tab.terminal->screen_text();
        run(3 * kSecond);
        if (std::string(c.answer) == "limit") {
            const std::uint64_t tomorrow = reset + 24 * kHour;
            EXPECT_EQ(notes, (std::vector<std::string>{
                                 hit, "agent hit its usage limit. It will continue " + limits::when(tomorrow, term::now_ms()) + "."}));
            EXPECT_TRUE(tab.limit_waiting);
            EXPECT_EQ(tab.limit_reset_ms, tomorrow);
        } else {
            EXPECT_EQ(notes, (std::vector<std::string>{hit, "agent is continuing after its usage limit."}));
            EXPECT_FALSE(tab.limit_waiting);
        }
        EXPECT_TRUE(typed.empty());
        tab.stop();
    }
}

// A limit continued, the user sends a message, and while the agent works on it the window is
// resized (the agent draws its conversation again, or only its prompt): the answer is a new limit,
// with a later reset. It is told, and continued at that reset.
TEST_F(UsageLimitTurns, ANewLimitAfterAWholeRedrawIsTold) {
    struct Case {
        const char* what;
        app::TabKind kind;
        const char* repaint;  // the fake's repaint after a resize; empty: its prompt only
    } cases[] = {
        {"claude drawing its conversation again", app::TabKind::Claude, "0.5"},
        {"codex drawing its prompt again", app::TabKind::Codex, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        project(std::string("redraw-") + std::to_string(&c - cases), c.kind);
        const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
        const std::string line = c.kind == app::TabKind::Codex
                                     ? "\u25a0 You've hit your usage limit. Try again at " + clock_words(reset, "%I:%M %p") + "."
                                     : five_hour(reset);
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                     {"FAKE_AGENT_LIMIT_TEXT", line},
                     {"FAKE_AGENT_ANSWER_LIMIT", "1"},
                     {"FAKE_AGENT_ANSWER_SECONDS", "4"},
                     {"FAKE_AGENT_REPAINT", c.repaint}});
        app::Tab& tab = start(c.kind == app::TabKind::Codex ? std::string("Try again") : line.substr(0, 20));
        ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 1; }));
        // Continued at its reset (as the last run left it, say): settled.
        tab.continued_reset_ms = tab.limit_reset_ms;
        tab.limit_waiting = false;
        user(tab, "go on");
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("Thinking 1s") != std::string::npos; }))
            << tab.terminal->screen_text();
        tab.terminal->resize(tab.terminal->rows, std::uint16_t(tab.terminal->cols - 2), 0, 0);
        ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 2; })) << tab.terminal->screen_text();
        run(3 * kSecond);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_TRUE(notes[1].starts_with("agent hit its usage limit. It will continue ")) << notes[1];
        EXPECT_TRUE(tab.limit_waiting);
        const std::uint64_t next = tab.limit_reset_ms;
        look_at(next + kMinute);
        EXPECT_EQ(typed, std::vector<std::string>{"continue"});
        tab.stop();
    }
}

// Limit words in the agent's work, eight lines above the normal end of its answer, are no limit:
// nothing told, kept or typed; a genuine limit after them is told with its own reset.
TEST_F(UsageLimitTurns, LimitWordsItOnlyQuotedAreNoLimit) {
    const std::uint64_t reset = minute_of(term::now_ms()) + 3 * kHour;
    const std::string quotes[] = {"notes/limits.txt:1: You've hit your 5-hour limit \u00b7 resets 4:10am (UTC)",
                                  "Rate limit reached \u00b7 try again in 20s"};
    for (const std::string& quote : quotes) {
        SCOPED_TRACE(quote);
        notes.clear();
        typed.clear();
        project("quote" + std::to_string(&quote - quotes), app::TabKind::Claude);
        Knobs knobs({{"FAKE_AGENT_WORK_QUOTE", quote}, {"FAKE_AGENT_LIMIT_TEXT", five_hour(reset)}});
        app::Tab& tab = start("\n>");
        user(tab, "/work 8");
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("working 8") != std::string::npos; }));
        run(4 * kSecond);
        look_at(term::now_ms());
        EXPECT_TRUE(notes.empty()) << notes[0];
        EXPECT_FALSE(tab.limit_waiting);
        EXPECT_EQ(tab.limit_reset_ms, 0u);
        // Hours later the quote is still on screen; nothing is typed.
        look_at(term::now_ms() + 2 * kHour);
        EXPECT_TRUE(typed.empty());

        user(tab, "/limit");
        ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); })) << tab.terminal->screen_text();
        EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                                  limits::when(reset, term::now_ms()) + "."});
        EXPECT_EQ(tab.limit_reset_ms, reset);
        tab.stop();
    }
}

// An editor the agent opens 0.3 s after its limit shows, long before its output has been quiet for
// the screen to be read: the limit is told at once all the same, and nothing is typed into it.
TEST_F(UsageLimitTurns, ALimitIsToldWhileAProgramOpenedAtOnceHoldsTheTerminal) {
    project("editor-at-once", app::TabKind::Claude);
    const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
    const std::string line = five_hour(reset);
    Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}, {"FAKE_AGENT_LATER", "0.3 editor alt 1"}});
    app::Tab& tab = start(line.substr(0, 20));
    ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); }));
    ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->program_holds(); }));
    EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                              limits::when(reset, term::now_ms()) + "."});
    // The reset passes with the editor open: told once, nothing typed into it.
    tab.limit_reset_ms = term::now_ms() - 2 * kMinute;
    ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 2; }));
    EXPECT_EQ(notes[1], "The usage limit of agent has reset. It will continue once the program it opened is closed.");
    EXPECT_TRUE(typed.empty());
    user(tab, ":wq");
    ASSERT_TRUE(run(60 * kSecond, [&] { return typed.size() == 2 && !app::typed_continue_pending(tab); }))
        << tab.terminal->screen_text();
    EXPECT_EQ(typed, (std::vector<std::string>{"continue", "\r"}));
    tab.stop();
}

namespace {

// A conversation of the agent's besides the tab's own, as an earlier run left it.
std::string other_conversation(const std::filesystem::path& folder) {
    const std::string id = "0f0e0d0c-0b0a-4908-8706-050403020100";
    const auto dir = *context::sessions_dir(folder.string());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (id + ".jsonl"))
        << R"({"type":"user","isSidechain":false,"timestamp":"2026-12-01T10:00:00.000Z","message":{"role":"user","content":"an older task"}})"
        << "\n"
        << R"({"type":"assistant","isSidechain":false,"timestamp":"2026-12-01T10:00:02.000Z","message":{"role":"assistant","content":[{"type":"text","text":"Done."}]}})"
        << "\n";
    return id;
}

// When `ms` is, as claude stamps its entries.
std::string stamp(std::uint64_t ms) {
    const std::time_t t = std::time_t(ms / kSecond);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[32];
    std::snprintf(out + std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &tm), 8, ".%03uZ", unsigned(ms % kSecond));
    return out;
}
std::string user_entry(const std::string& text, std::uint64_t ms) {
    return R"({"type":"user","isSidechain":false,"timestamp":")" + stamp(ms) +
           R"(","message":{"role":"user","content":")" + text + R"("}})" + "\n";
}
std::string limit_entry(const std::string& text, std::uint64_t ms, std::uint64_t reset) {
    return R"({"type":"assistant","isSidechain":false,"timestamp":")" + stamp(ms) +
           R"(","message":{"role":"assistant","content":[{"type":"text","text":")" + text +
           R"("}]},"isApiErrorMessage":true,"error":"rate_limit","apiError":"usage_limit_reached",)" +
           R"("apiErrorParams":{"rate_limit_info":{"status":"rejected","resetsAt":)" + std::to_string(reset / kSecond) +
           "}}}\n";
}
void append(const std::filesystem::path& file, const std::string& entries) {
    std::ofstream(file, std::ios::app) << entries;
}

}  // namespace

// Claude writes a new conversation file after /clear, and another's after /resume: the next message
// shows there, and that file tells the limit it was answered with. An empty Enter at the limit makes
// the file the tab was bound to no more current: the limit waits for its reset, "continue" is typed
// a minute after it and said to be once it arrived. The tab keeps the id it was bound to.
TEST_F(UsageLimitTurns, TheWatchFollowsTheConversationTheAgentWritesNow) {
    const char* commands[] = {"/clear", "/resume"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        notes.clear();
        typed.clear();
        app::Tab& tab = project(std::string("follow") + (command + 1), app::TabKind::Claude);
        const std::string folder = q->projects.back().path;
        const std::string other = other_conversation(folder);
        const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
        Knobs knobs({{"FAKE_AGENT_LIMIT_TEXT", five_hour(reset)}, {"FAKE_AGENT_LIMIT_RESET", std::to_string(reset / kSecond)}});
        start("\n>");
        const std::optional<std::string> bound = tab.session_id;
        user(tab, "hello");
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("Fake reply: hello") != std::string::npos; }));
        user(tab, command == std::string("/clear") ? std::string(command) : std::string(command) + " " + other);
        run(2 * kSecond);
        user(tab, "/limit");
        ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); })) << tab.terminal->screen_text();
        const std::string hit = "agent hit its usage limit. It will continue " + limits::when(reset, term::now_ms()) + ".";
        EXPECT_EQ(notes, std::vector<std::string>{hit});
        ASSERT_TRUE(tab.conversation);
        if (command == std::string("/resume")) {
            EXPECT_EQ(*tab.conversation, other);
        }
        EXPECT_EQ(tab.session_id, bound);

        keys(tab, "\r");
        run(3 * kSecond);
        EXPECT_TRUE(tab.limit_waiting);
        EXPECT_EQ(tab.limit_reset_ms, reset);
        look_at(reset + kMinute);
        EXPECT_EQ(typed, std::vector<std::string>{"continue"});
        enter_follows(tab);
        ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 2; })) << tab.terminal->screen_text();
        EXPECT_EQ(notes.back(), "agent is continuing after its usage limit.");
        EXPECT_EQ(tab.session_id, bound);
        tab.stop();
    }
}

// Claude takes a backslash before Enter as a line break in its input: nothing is sent. A draft of
// such lines begun at a waiting limit is no work and leaves the limit as it was, told once, also
// once a message sent would have had to show in the conversation file.
TEST_F(UsageLimitTurns, ALineBreakTypedAtALimitSendsNothing) {
    const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
    Knobs knobs({{"FAKE_AGENT_DRAWN", "1"},
                 {"FAKE_AGENT_SCREEN", "limit"},
                 {"FAKE_AGENT_LIMIT_TEXT", five_hour(reset)},
                 {"FAKE_AGENT_LIMIT_RESET", std::to_string(reset / kSecond)}});
    app::Tab& tab = project("line-breaks", app::TabKind::Claude);
    start("? for shortcuts");
    ASSERT_TRUE(run(60 * kSecond, [&] {
        return !notes.empty() && tab.status(term::now_ms()) != app::TabStatus::Working;
    })) << tab.terminal->screen_text();
    const std::uint64_t turn = tab.terminal->last_turn().serial;
    for (int i = 1; i <= 3; ++i) {
        const std::string line = "draft line " + std::to_string(i);
        for (char c : line + "\\") {
            keys(tab, std::string(1, c));
            run(60);
        }
        keys(tab, "\r");
        ASSERT_TRUE(run(60 * kSecond, [&] { return testing_support::drawn_above_the_cursor(*tab.terminal, line); }))
            << tab.terminal->screen_text();
        EXPECT_NE(tab.status(term::now_ms()), app::TabStatus::Working) << line;
    }
    // Past the moment a message sent must show in the conversation file.
    run(11 * kSecond);
    EXPECT_EQ(tab.terminal->last_turn().serial, turn);
    EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                              limits::when(reset, term::now_ms()) + "."});
    EXPECT_TRUE(tab.limit_waiting);
    EXPECT_EQ(tab.limit_reset_ms, reset);
    tab.stop();
}

// The tab's agent works and queues the "yes" typed meanwhile, recording it once its work is done.
// A claude outside the program in the same project records "yes" too, half a second after it was
// sent, and hits its usage limit: that conversation is none of the tab's, whose agent never left
// its own file.
TEST_F(UsageLimitTurns, AMessageQueuedWhileTheAgentWorksIsNotTakenFromAnotherConversation) {
    app::Tab& tab = project("queued", app::TabKind::Claude);
    const auto outside = *context::sessions_dir(q->projects.back().path) / "0f0e0d0c-0b0a-4908-8706-0504030201ff.jsonl";
    Knobs knobs(std::vector<std::pair<std::string, std::string>>{{"FAKE_AGENT_WORK_PAUSE", "1"}});
    start("\n>");
    const std::optional<std::string> bound = tab.session_id;
    user(tab, "/work 12");
    ASSERT_TRUE(run(30 * kSecond, [&] { return tab.terminal->screen_text().find("working 3") != std::string::npos; }));
    user(tab, "yes");
    run(500);
    append(outside, user_entry("yes", term::now_ms()));
    run(4 * kSecond);
    const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
    append(outside, limit_entry(five_hour(reset), term::now_ms(), reset));
    ASSERT_TRUE(run(60 * kSecond, [&] {
        return tab.terminal->screen_text().find("Fake reply: yes") != std::string::npos;
    })) << tab.terminal->screen_text();
    run(3 * kSecond);
    EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
    EXPECT_FALSE(tab.conversation);
    EXPECT_FALSE(tab.limit_waiting);
    EXPECT_TRUE(typed.empty()) << testing::PrintToString(typed);
    EXPECT_EQ(tab.session_id, bound);
    tab.stop();
}

// A conversation taken up with /resume in a new tab, whose last entry is a usage limit of two weeks
// ago, drawn again as the agent takes it up: that limit is history, neither told nor waited for.
// One it answers with after the message is told.
TEST_F(UsageLimitTurns, AConversationTakenUpTellsNoLimitItRecordedBefore) {
    app::Tab& tab = project("resumed", app::TabKind::Claude);
    const std::string older = other_conversation(q->projects.back().path);
    const auto file = *context::sessions_dir(q->projects.back().path) / (older + ".jsonl");
    const std::uint64_t weeks_ago = term::now_ms() - 14 * 24 * kHour;
    const std::string old_limit = five_hour(weeks_ago + kHour);
    append(file, limit_entry(old_limit, weeks_ago, weeks_ago + kHour));
    // The tab's own conversation file is written at its first message, as the real tool does, and
    // what it answers is left to the test: it writes the agent's answer itself.
    Knobs knobs(std::vector<std::pair<std::string, std::string>>{{"FAKE_AGENT_ANSWERS", "none"},
                                                                 {"FAKE_AGENT_WRITE_ON", "input"}});
    start("\n>");
    user(tab, "/resume " + older);
    ASSERT_TRUE(run(30 * kSecond, [&] {
        return tab.terminal->screen_text().find("Resumed conversation") != std::string::npos;
    })) << tab.terminal->screen_text();
    ASSERT_NE(tab.terminal->screen_text().find(old_limit), std::string::npos) << tab.terminal->screen_text();
    run(3 * kSecond);
    EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
    user(tab, "carry on with the older task please");
    ASSERT_TRUE(run(30 * kSecond, [&] { return tab.conversation == older; }));
    run(3 * kSecond);
    EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes) << tab.terminal->screen_text();
    EXPECT_FALSE(tab.limit_waiting);

    const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
    append(file, limit_entry(five_hour(reset), term::now_ms(), reset));
    ASSERT_TRUE(run(30 * kSecond, [&] { return !notes.empty(); }));
    EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                              limits::when(reset, term::now_ms()) + "."});
    EXPECT_EQ(tab.limit_reset_ms, reset);
    tab.stop();
}
