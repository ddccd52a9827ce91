/*
 * Checks how a tab's status comes from its terminal facts plus the asking and unseen flags, and
 * how its shown title picks between the terminal's title and the stored one. The status cases test
 * the 1,800 ms quiet threshold from both sides: asking turns work or quiet into YourMove, and
 * unseen marks only a quiet tab. The title cases cover leading marks and trailing spaces being
 * stripped, and fallback to the stored title for empty or bare-mark titles, for the tool's own
 * name and for commands. A custom title always wins.
 */
#include <gtest/gtest.h>

#include "app/tab.h"

using app::TabStatus;
using app::TerminalFacts;

TEST(TabStatus, FromTerminalFactsAndFlags) {
    const std::uint64_t now = 1'700'000'010'000;
    // Facts for a live terminal whose last output was at `ms`; the first field is false, which
    // keeps these cases away from Ended.
    auto output = [](std::uint64_t ms, bool at_prompt = false) {
        return TerminalFacts{false, ms, at_prompt, std::nullopt};
    };
    struct Case {
        const char* name;
        std::optional<TerminalFacts> facts;
        bool asking, unseen;
        TabStatus want;
    } cases[] = {
        {"no terminal", std::nullopt, true, true, TabStatus::NotStarted},
        {"exited while asking", TerminalFacts{true, now - 5, false, {}}, true, false, TabStatus::Ended},
        {"no output yet", output(0), true, false, TabStatus::Starting},
        {"1,799 ms ago", output(now - 1799), false, true, TabStatus::Working},
        // What a program still draws around its question does not hide it.
        {"1,799 ms ago, asking", output(now - 1799), true, true, TabStatus::YourMove},
        {"1,800 ms ago", output(now - 1800), false, false, TabStatus::Ready},
        {"1,800 ms ago, asking", output(now - 1800), true, true, TabStatus::YourMove},
        {"1,800 ms ago, unseen", output(now - 1800), false, true, TabStatus::Unseen},
        {"output in the future", output(now + 60'000), false, false, TabStatus::Working},
        {"fresh output at a shell prompt", output(now - 10, true), false, false, TabStatus::Ready},
    };
    // With now ending in 10,000, output at now - 1799 still counts as Working and now - 1800 is
    // the first Ready, so quiet begins at exactly 1,800 ms.
    for (const auto& c : cases) EXPECT_EQ(app::status_of(c.facts, c.asking, c.unseen, now), c.want) << c.name;
    // A clock before 1970 reads 0: output counts as just now.
    EXPECT_EQ(app::status_of(output(now), false, false, 0), TabStatus::Working);
}

TEST(TabStatus, WithoutTerminalTheTabIsNotStarted) {
    app::Tab tab;
    tab.asking = true;
    EXPECT_EQ(tab.status(1'700'000'000'000), TabStatus::NotStarted);
    tab.title = "Claude 2";
    EXPECT_EQ(tab.display_title(), "Claude 2");
}

TEST(TabTitle, TerminalTitleCleanedOrStoredTitle) {
    struct Case {
        std::optional<std::string> terminal;
        bool custom;
        std::string want;
    } cases[] = {
        {"✻ Fix the login form", false, "Fix the login form"},
        {"⠋ Running tests  ", false, "Running tests"},
        {"· שלום עולם", false, "שלום עולם"},
        {"Claude Code", false, "Claude 1"},
        {"✳ Claude Code", false, "Claude 1"},
        {"/review", false, "Claude 1"},
        {"✻ ✳ · ", false, "Claude 1"},
        {"", false, "Claude 1"},
        {std::nullopt, false, "Claude 1"},
        {"Fix the login form", true, "Claude 1"},
        {"42 files", false, "42 files"},
        {"مرحبا", false, "مرحبا"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::shown_title("Claude 1", c.custom, c.terminal), c.want) << c.terminal.value_or("(none)");
}
