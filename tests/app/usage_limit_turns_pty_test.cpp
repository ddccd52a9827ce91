// Usage limits told by the turn they answer, with the fake agents drawing their screens on a real
// terminal in real time: a limit in answer to what was sent is new whatever it reads; the kept one
// drawn again by a start, a repaint or nothing at all in a new conversation is not. A limit is read
// as it shows, and nothing of an editor the agent opens is the agent's.
#include "app/limit_turns.h"

using namespace std::chrono_literals;
using namespace limit_turns;
using testing_support::eventually;
using testing_support::Knobs;


// The kept limit's reset passed; "continue", typed by the program or by the user, is answered
// with the limit again, in the same words. That is a new limit: announced, and continued at its
// reset (a time of day now past is tomorrow's; no time is an hour from when it was seen).
TEST_F(UsageLimitTurns, ALimitInAnswerToWhatWasSentIsNewWhateverItsWords) {
    struct Case {
        const char* what;
        bool by_user;  // else the program's continue, a minute after the reset
        int answer_seconds;
        bool timed;
    } cases[] = {
        {"the program's continue, answered at once", false, 1, true},
        {"the program's continue, answered after 11 s", false, 11, true},
        {"the user's own continue in the minute of the reset, answered at once", true, 1, true},
        {"no time, again right after continue", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        app::Tab& kept = project(std::to_string(&c - cases), app::TabKind::Claude);
        own_conversation();
        // The limit as the last run left it: waiting, its reset passed (in this very minute, where
        // the user is quicker than the program).
        const std::uint64_t reset = minute_of(term::now_ms()) - (c.by_user ? 0 : 2 * kMinute);
        const std::string line = c.timed ? "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)"
                                         : "Usage limit reached \u00b7 try again later.";
        kept.limit_waiting = true;
        kept.limit_reset_ms = reset;
        kept.limit_shown = utf8_text::to_lower(line);
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                     {"FAKE_AGENT_LIMIT_TEXT", line},
                     {"FAKE_AGENT_ANSWER_LIMIT", "1"},
                     {"FAKE_AGENT_ANSWER_SECONDS", std::to_string(c.answer_seconds)}});
        app::Tab& tab = start(line.substr(0, 20));
        if (c.by_user) user(tab, "continue");
        const auto answered = [&] {
            const std::string screen = tab.terminal->screen_text();
            return screen.find(line, screen.find("Fake reply: continue")) != std::string::npos;
        };
        // It came after this, and an hour from when it came is its reset where it shows no time.
        const std::uint64_t seen_from = term::now_ms();
        ASSERT_TRUE(run(c.answer_seconds * kSecond + 60 * kSecond, [&] { return answered() && !notes.empty() &&
                                                                                !app::typed_continue_pending(tab); }))
            << tab.terminal->screen_text();
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.limit_reset_ms != reset; })) << tab.terminal->screen_text();
        const std::uint64_t next = c.timed ? reset + 24 * kHour : tab.limit_reset_ms;
        if (!c.timed) {
            EXPECT_GE(next, seen_from + kHour);
            EXPECT_LE(next, term::now_ms() + kHour);
        }
        EXPECT_EQ(tab.limit_reset_ms, next);
        EXPECT_TRUE(tab.limit_waiting);
        const std::string hit = "agent hit its usage limit. It will continue " + limits::when(next, term::now_ms()) + ".";
        // The program's continue arrived and was answered with the limit: nothing else is told.
        const std::vector<std::string> noted{hit};
        const std::vector<std::string> program_typed = c.by_user ? std::vector<std::string>{}
                                                               : std::vector<std::string>{"continue", "\r"};
        EXPECT_EQ(notes, noted);
        EXPECT_EQ(typed, program_typed);

        // Continued a minute after the new reset, once.
        typed.clear();
        look_at(next + kMinute - 1);
        EXPECT_TRUE(typed.empty());
        look_at(next + kMinute);
        EXPECT_EQ(typed, std::vector<std::string>{"continue"});
        tab.stop();
    }
}

// A limit settled, or waiting, when the program quit; the next start resumes the codex
// conversation, whose start-up output goes on for 4 s before it draws the old limit again. That
// is the kept limit: nothing announced, and "continue" only for the one still waiting.
TEST_F(UsageLimitTurns, AResumedConversationsStartUpThenItsOldLimitIsTheKeptLimit) {
    struct Case {
        const char* what;
        bool waiting;
    } cases[] = {
        {"continued before the quit: nothing", false},
        {"waiting at the quit, its reset passed meanwhile: continued once", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        app::Tab& kept = project("codex" + std::to_string(&c - cases), app::TabKind::Codex);
        // The session the tab resumes.
        const std::string id = "0b7f0a4e-8f9e-4c55-9d42-3f5f1f0c2a1" + std::to_string(&c - cases);
        const std::string day = clock_words(term::now_ms(), "%Y/%m/%d");
        auto sessions = home.home() / ".codex" / "sessions" / day;
        std::filesystem::create_directories(sessions);
        std::ofstream(sessions / ("rollout-2026-01-01T00-00-00-" + id + ".jsonl"))
            << "{\"timestamp\":\"2026-01-01T00:00:00.000Z\",\"type\":\"session_meta\",\"payload\":{\"id\":\"" << id
            << "\"}}\n";
        kept.session_id = id;
        const std::uint64_t reset = minute_of(term::now_ms()) - 30 * kMinute;
        const std::string line = "\u25a0 You\u2019ve hit your usage limit. Try again at " +
                                 clock_words(reset, "%I:%M %p") + ".";
        kept.limit_waiting = c.waiting;
        kept.limit_reset_ms = reset;
        if (!c.waiting) kept.continued_reset_ms = reset;
        kept.limit_shown = utf8_text::to_lower(line);
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                     {"FAKE_AGENT_LIMIT_TEXT", line},
                     {"FAKE_AGENT_STARTUP", "8"},
                     {"FAKE_AGENT_WORK_PAUSE", "0.5"}});
        q->ensure_started(q->projects.size() - 1, 0);
        app::Tab& tab = q->projects.back().tabs[0];
        tab.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        ASSERT_EQ(tab.session_id, id);
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("loading 1") != std::string::npos; }));
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("Try again") != std::string::npos; }))
            << tab.terminal->screen_text();
        // Continued once the start-up is over; with nothing to continue, given as long after it.
        if (c.waiting)
            ASSERT_TRUE(run(60 * kSecond, [&] { return !typed.empty() && !app::typed_continue_pending(tab); }));
        else
            ASSERT_TRUE(run(60 * kSecond, [&] { return tab.status(term::now_ms()) != app::TabStatus::Working; }));
        run(3 * kSecond);
        const std::vector<std::string> program_typed = c.waiting ? std::vector<std::string>{"continue", "\r"}
                                                                 : std::vector<std::string>{};
        EXPECT_EQ(typed, program_typed);
        EXPECT_EQ(notes, c.waiting ? std::vector<std::string>{"agent is continuing after its usage limit."}
                                   : std::vector<std::string>{});
        EXPECT_FALSE(tab.limit_waiting);
        EXPECT_EQ(tab.limit_reset_ms, reset);
        tab.stop();
    }
}

// After "continue" and some work, the agent repaints its screen: it clears it and draws it all
// again 2.5 s later, and the housekeeping reads it in between. The old limit drawn again is no
// new one.
TEST_F(UsageLimitTurns, ARepaintReadBetweenItsClearAndItsDrawingKeepsTheLimit) {
    app::Tab& kept = project("site", app::TabKind::Claude);
    own_conversation();
    const std::uint64_t reset = minute_of(term::now_ms()) - 2 * kMinute;
    const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
    kept.limit_waiting = true;
    kept.limit_reset_ms = reset;
    Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                 {"FAKE_AGENT_LIMIT_TEXT", line},
                 {"FAKE_AGENT_ANSWER_SECONDS", "5"},
                 {"FAKE_AGENT_REPAINT", "2.5"}});
    app::Tab& tab = start(line.substr(0, 20));
    // Continued, and the agent works on it for 5 s.
    ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("Thinking 3s") != std::string::npos; }));
    ASSERT_TRUE(run(60 * kSecond, [&] { return tab.status(term::now_ms()) != app::TabStatus::Working; }));
    EXPECT_EQ(notes, std::vector<std::string>{"agent is continuing after its usage limit."});

    tab.terminal->resize(tab.terminal->rows, std::uint16_t(tab.terminal->cols - 1), 0, 0);
    ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find(line) == std::string::npos; }));
    bool read_cleared = false;
    ASSERT_TRUE(run(60 * kSecond, [&] {
        read_cleared = read_cleared || tab.terminal->screen_text().find(line) == std::string::npos;
        return tab.terminal->title() && tab.terminal->title()->starts_with("repainted");
    }));
    EXPECT_TRUE(read_cleared);
    run(4 * kSecond);
    EXPECT_NE(tab.terminal->screen_text().find(line), std::string::npos);
    EXPECT_EQ(notes, std::vector<std::string>{"agent is continuing after its usage limit."});
    EXPECT_EQ(typed, (std::vector<std::string>{"continue", "\r"}));
    look_at(reset + 25 * kHour);
    EXPECT_EQ(typed.size(), 2u);
    EXPECT_FALSE(tab.limit_waiting);
}

// "continue" goes only into a conversation that shows a limit: a new one started inside the agent,
// or a resumed one whose limit is gone, ends the waiting limit with nothing typed.
TEST_F(UsageLimitTurns, AConversationThatShowsNoLimitEndsTheWaitingLimit) {
    struct Case {
        const char* what;
        bool cleared;          // the user starts a new conversation inside the agent
        std::uint64_t before;  // the kept reset, this long before now (none: 0, as hand-edited)
    } cases[] = {
        {"/clear at a limit whose reset is ahead", true, 0},
        {"resumed without the limit, its reset passed while closed", false, 30 * kMinute},
        {"resumed without the limit, a hand-edited reset of 0", false, UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        app::Tab& kept = project("clear" + std::to_string(&c - cases), app::TabKind::Claude);
        own_conversation();
        const std::uint64_t now = term::now_ms();
        const std::uint64_t reset = c.before == UINT64_MAX ? 0 : c.cleared ? now + 10 * kMinute : now - c.before;
        const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
        kept.limit_waiting = true;
        kept.limit_reset_ms = reset;
        std::optional<Knobs> knobs;
        if (c.cleared) knobs.emplace(std::vector<std::pair<std::string, std::string>>{
            {"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}});
        app::Tab& tab = start(c.cleared ? line.substr(0, 20) : "\n>");
        if (c.cleared) {
            run(kSecond);
            user(tab, "/clear");
            ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find(line) == std::string::npos; }));
        }
        run(5 * kSecond);
        look_at(std::max(reset, term::now_ms()) + 2 * kMinute);
        look_at(std::max(reset, term::now_ms()) + 2 * kHour);
        EXPECT_TRUE(typed.empty()) << typed[0];
        EXPECT_FALSE(tab.limit_waiting);
        EXPECT_TRUE(notes.empty()) << notes[0];
        tab.stop();
    }
}

// A limit waiting for its reset, and with nothing sent the agent prints: it clears its screen and
// its history and prints it all again, 50 times, or a job of its own prints 14 lines and then
// shows the same limit again. An agent at its limit does not go on before the reset: one notice,
// and "continue" a minute after the reset.
TEST_F(UsageLimitTurns, OutputWithNothingSentLeavesTheLimitWaitingUntilItsReset) {
    struct Case {
        const char* what;
        const char* later;  // FAKE_AGENT_LATER
    } cases[] = {
        {"clears and prints it all again, 50 times", "4 repaint 50 0.12"},
        {"a job of its own prints, then the same limit again", "4 job 14 0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        project("quiet" + std::to_string(&c - cases), app::TabKind::Claude);
        const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
        const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}, {"FAKE_AGENT_LATER", c.later}});
        app::Tab& tab = start(line.substr(0, 20));
        ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); }));
        // Through the output and past its end, however long the fake takes on a busy machine.
        const std::string done = std::string(c.later).find("job") != std::string::npos ? "job done" : "repaint done";
        ASSERT_TRUE(run(180 * kSecond, [&] { return tab.terminal->title() == done; })) << tab.terminal->screen_text();
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.status(term::now_ms()) != app::TabStatus::Working; }));
        run(3 * kSecond);
        EXPECT_TRUE(tab.limit_waiting);
        EXPECT_EQ(tab.continued_reset_ms, 0u);
        EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                                  limits::when(reset, term::now_ms()) + "."});
        look_at(reset + kMinute - 1);
        EXPECT_TRUE(typed.empty());
        look_at(reset + kMinute);
        EXPECT_EQ(typed, std::vector<std::string>{"continue"});
        enter_follows(tab);
        EXPECT_EQ(notes.back(), "agent is continuing after its usage limit.");
        EXPECT_EQ(notes.size(), 2u);
        tab.stop();
    }
}

// At a waiting limit the agent opens an editor (claude's Ctrl+G), as soon as the limit was read,
// seconds after the agent started: a program of its own, the agent's child, reading its terminal,
// drawn on the agent's own screen or on the other one. The reset passes while it is open, Enter is
// pressed in it and it redraws a line every second: none of that is the agent's, nothing is
// settled or typed; the user is told once that the continue waits for the program. Once it is
// closed the watch goes on as if it had not been there:
// "continue" into an empty input line, else the unsent-text notice.
TEST_F(UsageLimitTurns, AnEditorTheAgentOpensIsNotTheAgent) {
    const std::string unsent = "The usage limit of agent has reset. Your unsent text is still in its input line.";
    struct Case {
        const char* what;
        const char* screen;  // the editor's
        const char* every;   // seconds between its redraws, 0: none
        std::vector<std::string> lines;  // written in it, each with Enter
        bool continued;                  // else the text written is left in the input line
    } cases[] = {
        {"on the agent's own screen, redrawing, an empty Enter, nothing written", "main", "1", {""}, true},
        {"on the other screen, nothing written", "alt", "0", {}, true},
        {"on the other screen, redrawing, a line written", "alt", "1", {"fix the tests"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        project(std::string("editor-") + c.screen + std::to_string(&c - cases), app::TabKind::Claude);
        const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
        const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                     {"FAKE_AGENT_LIMIT_TEXT", line},
                     {"FAKE_AGENT_LATER", std::string("0 editor ") + c.screen + " " + c.every + " cue"}});
        app::Tab& tab = start(line.substr(0, 20));
        ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); }));
        const std::string hit = "agent hit its usage limit. It will continue " + limits::when(reset, term::now_ms()) + ".";
        cue("editor");
        ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->program_holds(); })) << tab.terminal->screen_text();
        // The reset passes while the editor is open: its continue falls due a second from now, after
        // every look so far (a step is looked at once, when it falls due after the last look).
        tab.limit_reset_ms = term::now_ms() + kSecond - kMinute;
        for (const std::string& text : c.lines) user(tab, text);
        const std::string held = "The usage limit of agent has reset. It will continue once the program it opened is closed.";
        ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 2; })) << tab.terminal->screen_text();
        run(4 * kSecond);
        EXPECT_TRUE(tab.limit_waiting);
        EXPECT_TRUE(typed.empty()) << typed[0];
        EXPECT_EQ(notes, (std::vector<std::string>{hit, held}));
        EXPECT_TRUE(tab.terminal->program_holds());

        user(tab, ":wq");
        // The agent draws its screen again, as a real one does at once, before the watch goes on: a
        // busy machine may take longer over the fake's redraw than the watch waits for it.
        ASSERT_TRUE(eventually([&] { return tab.terminal->title() == "editor done"; }, 60s))
            << tab.terminal->screen_text();
        ASSERT_TRUE(run(60 * kSecond, [&] { return !tab.terminal->program_holds(); }));
        if (c.continued) {
            ASSERT_TRUE(run(60 * kSecond, [&] { return typed.size() == 2 && !app::typed_continue_pending(tab); }))
                << tab.terminal->screen_text();
            EXPECT_EQ(typed, (std::vector<std::string>{"continue", "\r"}));
            EXPECT_EQ(notes, (std::vector<std::string>{hit, held, "agent is continuing after its usage limit."}));
        } else {
            ASSERT_TRUE(run(60 * kSecond, [&] { return notes.size() == 3; })) << tab.terminal->screen_text();
            EXPECT_TRUE(typed.empty()) << typed[0];
            EXPECT_EQ(notes, (std::vector<std::string>{hit, held, unsent}));
        }
        EXPECT_FALSE(tab.limit_waiting);
        tab.stop();
    }
}

// A kept limit was continued; the user sends a message, and while the agent thinks opens its
// editor on the other screen, presses Enter there and closes it. The agent then answers the message
// with the limit again: that is a new limit, the message sent before the editor's Enter is what it
// answers.
TEST_F(UsageLimitTurns, AnEnterInAnEditorDoesNotHideTheMessageSentBeforeIt) {
    app::Tab& kept = project("hidden", app::TabKind::Claude);
    own_conversation();
    const std::uint64_t reset = minute_of(term::now_ms()) - 2 * kMinute;
    const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
    kept.limit_reset_ms = kept.continued_reset_ms = reset;
    kept.limit_shown = utf8_text::to_lower(line);
    Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"},
                 {"FAKE_AGENT_LIMIT_TEXT", line},
                 {"FAKE_AGENT_ANSWER_LIMIT", "1"},
                 {"FAKE_AGENT_ANSWER_SECONDS", "cue"},
                 {"FAKE_AGENT_LATER", "0 editor alt 0 cue"}});
    app::Tab& tab = start(line.substr(0, 20));
    user(tab, "go on");
    ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->screen_text().find("Thinking") != std::string::npos; }));
    cue("editor");
    ASSERT_TRUE(run(60 * kSecond, [&] { return tab.terminal->program_holds(); })) << tab.terminal->screen_text();
    user(tab, "a note");
    user(tab, ":wq");
    ASSERT_TRUE(run(60 * kSecond, [&] { return !tab.terminal->program_holds(); }));
    EXPECT_TRUE(notes.empty()) << notes[0];
    cue("answer");
    ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); })) << tab.terminal->screen_text();
    const std::uint64_t next = reset + 24 * kHour;
    EXPECT_EQ(notes, std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                              limits::when(next, term::now_ms()) + "."});
    EXPECT_TRUE(tab.limit_waiting);
    EXPECT_EQ(tab.limit_reset_ms, next);
    EXPECT_TRUE(typed.empty()) << typed[0];
}

// The agent at work prints a limit's words among its output (a grep, a test's log), then much
// more, and finishes with nothing sent. Those words are none of its own limit: nothing is told,
// kept or typed, however long after.
TEST_F(UsageLimitTurns, LimitWordsInTheAgentsWorkAreNotItsLimit) {
    const char* quotes[] = {
        "notes/limits.txt:1: You've hit your 5-hour limit \u00b7 resets 11:19pm (UTC)",
        "Rate limit reached for requests \u00b7 try again in 20s",
    };
    for (const char* quote : quotes) {
        SCOPED_TRACE(quote);
        notes.clear();
        typed.clear();
        project("work" + std::to_string(&quote - quotes), app::TabKind::Claude);
        Knobs knobs({{"FAKE_AGENT_WORK_QUOTE", quote}, {"FAKE_AGENT_WORK_PAUSE", "0.03"}});
        app::Tab& tab = start("\n>");
        user(tab, "/work 80");
        ASSERT_TRUE(run(120 * kSecond, [&] {
            return tab.terminal->screen_text().find("working 80\n>") != std::string::npos &&
                   tab.status(term::now_ms()) != app::TabStatus::Working;
        })) << tab.terminal->screen_text();
        run(3 * kSecond);
        look_at(term::now_ms() + 2 * kHour);
        EXPECT_TRUE(notes.empty()) << notes[0];
        EXPECT_TRUE(typed.empty()) << typed[0];
        EXPECT_FALSE(tab.limit_waiting);
        EXPECT_EQ(tab.limit_reset_ms, 0u);
        tab.stop();
    }
}

// The agent's answer ends with its limit, and the user begins a draft at once. The echo of their
// keys is no work of the agent's: the limit is read once the agent's own output has stopped, while
// the draft is still being written and the limit still shows above it. At the reset the draft is
// the user's unsent text.
TEST_F(UsageLimitTurns, ALimitIsReadOnceTheAgentStopsWhileADraftBegunAtOnceGoesOn) {
    project("soon", app::TabKind::Claude);
    const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
    const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
    Knobs knobs({{"FAKE_AGENT_LIMIT_TEXT", line}, {"FAKE_AGENT_ANSWER_LIMIT", "1"}, {"FAKE_AGENT_ANSWER_SECONDS", "2"}});
    app::Tab& tab = start("\n>");
    user(tab, "go on");
    ASSERT_TRUE(eventually([&] { return tab.terminal->screen_text().find(line + "\n>") != std::string::npos; }, 60s));
    // A line of the draft every 300 ms or so, with the housekeeping's frames between, until the
    // limit is noticed: a dozen lines keep it among the lines it is read in.
    int drafted = 0;
    while (notes.empty() && drafted < 12) {
        if (drafted) {
            keys(tab, "\x1b\r");
            ASSERT_TRUE(eventually([&] { return testing_support::drawn_above_the_cursor(*tab.terminal, "draft line " + std::to_string(drafted)); }, 60s))
                << tab.terminal->screen_text();
        }
        keys(tab, "draft line " + std::to_string(++drafted));
        run(300);
    }
    EXPECT_LT(drafted, 12);
    EXPECT_EQ(tab.limit_reset_ms, reset);
    EXPECT_TRUE(tab.limit_waiting);
    run(1 * kSecond);
    look_at(reset + kMinute);
    EXPECT_TRUE(typed.empty()) << typed[0];
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "agent hit its usage limit. It will continue " + limits::when(reset, term::now_ms()) + ".",
                         "The usage limit of agent has reset. Your unsent text is still in its input line."}));
}

// The limit shows in the minute of its reset and is first looked at after that minute (its
// terminal was held, or no look came): its reset is the one the agent meant, today, not tomorrow.
// It has passed: told, and continued at once.
TEST_F(UsageLimitTurns, AResetIsReadAgainstWhenItsLimitShowed) {
    project("late", app::TabKind::Claude);
    // Early enough in a minute for the agent to show its limit within it.
    ASSERT_TRUE(eventually([] { return term::now_ms() % kMinute < 30 * kSecond; }, 90s));
    const std::uint64_t reset = minute_of(term::now_ms());
    const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
    Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}});
    app::Tab& tab = start(line + "\n>");
    if (term::now_ms() >= reset + kMinute) GTEST_SKIP() << "the agent took a minute to show its limit";
    // The first look, more than a minute after the reset.
    ASSERT_TRUE(eventually([&] { return term::now_ms() > reset + kMinute + kSecond; }, 90s));
    const std::uint64_t looked = term::now_ms();
    look_at(looked);
    EXPECT_EQ(tab.limit_reset_ms, reset);
    EXPECT_EQ(typed, std::vector<std::string>{"continue"});
    enter_follows(tab);
    EXPECT_EQ(notes, (std::vector<std::string>{"agent hit its usage limit. It will continue " +
                                                   limits::when(reset, looked) + ".",
                                               "agent is continuing after its usage limit."}));
}

// Continued at its reset and answered; then a turn the agent does not show as "> text", and a
// resize makes it clear its screen and print the whole conversation again, which is taller than
// the screen: the kept message lands on a later line than before. It is no new limit.
TEST_F(UsageLimitTurns, TheKeptLimitPrintedAgainAfterATurnNotShownAsSentIsNoNewLimit) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // sent with Shift+Enter between them
    } cases[] = {
        {"an empty Enter", {""}},
        {"a message of two lines", {"first line", "second line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        typed.clear();
        app::Tab& kept = project("again" + std::to_string(&c - cases), app::TabKind::Claude);
        own_conversation();
        const std::uint64_t reset = minute_of(term::now_ms()) - 2 * kMinute;
        const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
        kept.limit_waiting = true;
        kept.limit_reset_ms = reset;
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}, {"FAKE_AGENT_REPAINT", "0.5"}});
        // Its prompt drawn: it watches its size.
        app::Tab& tab = start(line + "\n>");
        // A pane eight rows high.
        const auto repainted = [&](std::uint16_t rows, std::uint16_t cols) {
            tab.terminal->resize(rows, cols, 0, 0);
            const std::string title = "repainted at " + std::to_string(rows) + " " + std::to_string(cols);
            ASSERT_TRUE(eventually([&] { return tab.terminal->title() == title; })) << tab.terminal->screen_text();
        };
        repainted(8, tab.terminal->cols);
        ASSERT_TRUE(run(60 * kSecond, [&] {
            return notes.size() == 1 && !app::typed_continue_pending(tab) &&
                   tab.terminal->screen_text().find("Fake reply: continue") != std::string::npos;
        })) << tab.terminal->screen_text();
        run(3 * kSecond);

        draft(tab, c.lines);
        keys(tab, "\r");
        run(3 * kSecond);
        repainted(8, std::uint16_t(tab.terminal->cols - 1));
        run(4 * kSecond);
        EXPECT_NE(tab.terminal->screen_text().find(line), std::string::npos) << tab.terminal->screen_text();
        EXPECT_EQ(notes, std::vector<std::string>{"agent is continuing after its usage limit."});
        look_at(reset + 25 * kHour);
        EXPECT_EQ(typed, (std::vector<std::string>{"continue", "\r"}));
        EXPECT_FALSE(tab.limit_waiting);
        tab.stop();
    }
}

// A draft of many lines, written with Shift+Enter, left in the input line at a waiting limit: its
// first line, with the prompt, is far above the bottom. At the reset it is still the user's text.
TEST_F(UsageLimitTurns, ATallDraftAtAWaitingLimitIsTheUsersUnsentText) {
    for (int height : {3, 20}) {
        SCOPED_TRACE(height);
        notes.clear();
        typed.clear();
        project("draft" + std::to_string(height), app::TabKind::Claude);
        const std::uint64_t reset = minute_of(term::now_ms()) + 2 * kHour;
        const std::string line = "You've hit your limit \u00b7 resets " + clock_words(reset) + " (UTC)";
        Knobs knobs({{"FAKE_AGENT_SCREEN", "limit"}, {"FAKE_AGENT_LIMIT_TEXT", line}});
        app::Tab& tab = start(line.substr(0, 20));
        ASSERT_TRUE(run(60 * kSecond, [&] { return !notes.empty(); }));
        std::vector<std::string> lines;
        for (int i = 1; i <= height; ++i) lines.push_back("draft line " + std::to_string(i));
        draft(tab, lines);
        run(2 * kSecond);
        look_at(reset + kMinute);
        look_at(reset + 5 * kMinute);
        EXPECT_TRUE(typed.empty()) << typed[0];
        EXPECT_EQ(notes, (std::vector<std::string>{
                             "agent hit its usage limit. It will continue " + limits::when(reset, term::now_ms()) + ".",
                             "The usage limit of agent has reset. Your unsent text is still in its input line."}));
        tab.stop();
    }
}
