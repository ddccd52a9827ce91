// The screen readers: questions with their choices, usage limits and reset times.
#include <gtest/gtest.h>

#include <limits>

#include "limits/limits.h"

namespace limits {
namespace {

// Records a non-fatal failure naming the zone when named_zone finds nothing, and returns the
// result as it is.
std::unique_ptr<Zone> zone(const char* name) {
    auto z = named_zone(name);
    EXPECT_TRUE(z) << name;
    return z;
}

// Turns a wall-clock time in zone z into epoch milliseconds through a std::tm, where tm_year
// counts from 1900 and tm_mon from 0: at(utc, 2025, 6, 10, 12, 0) fills tm_year 125 and tm_mon 5.
uint64_t at(const Zone& z, int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    // Minus one leaves it to the zone whether summer time applies, as mktime does, which the
    // daylight-saving test below relies on.
    t.tm_isdst = -1;
    // make gives seconds; times elsewhere in these tests are milliseconds, hence the factor of
    // 1000.
    return uint64_t(z.make(t)) * 1000;
}

// question returns the prompt sentence and each choice as a digit and its label, with box borders,
// selection markers and indent stripped, or nullopt. A marked choice with no prompt sentence above
// still counts and gets the stock wording "The agent is asking you something."
TEST(Questions, ReadsTheAgentsPromptBoxes) {
    struct Case {
        std::string screen;
        std::optional<Question> want;
    } cases[] = {
        {"╭──────────╮\n│ Bash command │\n│   npm test │\n│ Do you want to proceed? │\n│ ❯ 1. Yes │\n"
         "│   2. Yes, and don't ask again for npm test commands │\n"
         "│   3. No, and tell Claude what to do differently (esc) │\n╰──────────╯",
         Question{"Do you want to proceed?",
                  {{'1', "Yes"},
                   {'2', "Yes, and don't ask again for npm test commands"},
                   {'3', "No, and tell Claude what to do differently (esc)"}}}},
        {"❯ 1. Yes\n│ 2. No, and tell Claude what to do differently │",
         Question{"The agent is asking you something.",
                  {{'1', "Yes"}, {'2', "No, and tell Claude what to do differently"}}}},
        {"Would you like to run the following command?\n\n  $ cargo test\n\n› 1. Yes, proceed\n"
         "  2. Yes, and don't ask again for this command\n  3. No, and tell Codex what to do differently  esc",
         Question{"Would you like to run the following command?",
                  {{'1', "Yes, proceed"},
                   {'2', "Yes, and don't ask again for this command"},
                   {'3', "No, and tell Codex what to do differently  esc"}}}},
        // The upper of two lines with the same digit wins; "10." is no choice.
        {"Do you want to create notes.md?\n> 1. Create\n1. Other\n10. Something\n2. Skip",
         Question{"Do you want to create notes.md?", {{'1', "Create"}, {'2', "Skip"}}}},
        // Menus: a numbered choice with the selection marker and its neighbours.
        {"What do you want to do?\n\n❯ 1. Stop and wait for limit to reset\n"
         "  2. Wait here, then continue automatically at Dec 16, 10:33am\n  3. Switch to usage credits",
         Question{"What do you want to do?",
                  {{'1', "Stop and wait for limit to reset"},
                   {'2', "Wait here, then continue automatically at Dec 16, 10:33am"},
                   {'3', "Switch to usage credits"}}}},
        {"  Approaching rate limits\n  Switch to gpt-6-luna for lower credit usage?\n\n"
         "› 1. Switch to gpt-6-luna\n  2. Keep current model\n\n  Press enter to confirm or esc to go back",
         Question{"Switch to gpt-6-luna for lower credit usage?",
                  {{'1', "Switch to gpt-6-luna"}, {'2', "Keep current model"}}}},
        {"1. Yes\n2. No", std::nullopt},  // numbered, but not a prompt
        {"Do you want to proceed?\nno numbers here", std::nullopt},
        {"│ Do you want to proceed? │\n" + std::string(16, '\n') + std::string(15 * 2, ' ') +
             "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n1. Yes",
         std::nullopt},  // the prompt scrolled out of the last 16 lines
    };
    for (const auto& c : cases) {
        // With no number on a choice, its digit is compared as a char, so '1' and "10." differ.
        EXPECT_EQ(question(c.screen), c.want) << c.screen;
        // asks_you is true wherever question finds a Question. It is also true for the one screen
        // with a prompt sentence and no numbered choices, so asks_you is the broader of the two.
        EXPECT_EQ(asks_you(c.screen), c.want.has_value() || c.screen.starts_with("Do you want to proceed?\nno"))
            << c.screen;
    }
}

// Key hints such as "enter to confirm" or "esc to go back" make a screen ask, and so do unnumbered
// menus. Numbered steps in an answer, text typed at the input line, a spinner's "esc to interrupt"
// and the cancel key of a limit footer do not.
TEST(Questions, AMenuOrADialogsKeyHintIsAQuestionAndAnAnswersListIsNot) {
    struct Case {
        const char* what;
        std::string screen;
        bool asks;
    } cases[] = {
        {"claude's question tool",
         "  Ask · Colour\n\n  Which colour should the button be?\n  ❯ 1. Red\n       A red button\n    2. Blue\n"
         "       A blue button\n    3. Type something else\n\n  ↑/↓ to navigate · enter to select · esc to cancel",
         true},
        {"the same question without its footer", "  Which colour should the button be?\n  ❯ 1. Red\n    2. Blue", true},
        {"a key asked about, no numbers",
         "  Detected a custom API key in your environment\n\n  Do you want to use this API key?\n\n    Yes\n"
         "  ❯ No (recommended)\n\n  enter to confirm · esc to cancel",
         true},
        {"codex asking to go back", "  Paste your key\n  Press Esc to go back", true},
        {"an answer with numbered steps", "● Steps:\n  1. Install the tools\n  2. Build\n  3. Run the tests\n❯ ", false},
        {"a numbered line typed at the prompt", "● Done.\n\n❯ 1. now fix the tests\n  ? for shortcuts", false},
        {"a numbered line typed below a numbered answer",
         "● Steps:\n  1. Install\n  2. Build\n──────────\n❯ 2. build it again\n──────────\n  ? for shortcuts", false},
        {"a marked line without a neighbour", "› 3. Third\n  5. Fifth", false},
        {"a working agent's hint", "✻ Clauding… (12s · ↓ 300 tokens · esc to interrupt)\n  1. one\n  2. two", false},
        {"enter inside a word", "reenter to fix it\nthe presenter to run", false},
        {"claude's tip under its spinner",
         "\u273b Cogitating\u2026 (3s \u00b7 esc to interrupt)\n"
         "  \u23bf  Tip: enter to queue messages while Claude works\n\n"
         "\u2500\u2500\u2500\u2500\n\u276f \n\u2500\u2500\u2500\u2500\n  \u23f8 manual mode on \u00b7 esc to interrupt",
         false},
        {"a tip wrapped in a narrow terminal, its footer cut short",
         "\u273b Cogitating\u2026\n  \u23bf  Tip: Send a message mid-turn\n     and press enter to steer Claude\n\n"
         "\u2500\u2500\u2500\u2500\n\u276f \n\u2500\u2500\u2500\u2500\n  \u23f8 manual \u00b7 esc to inter\u2026",
         false},
        {"a dialog's hint in a block below a tip",
         "  \u23bf  Tip: enter to queue messages\n\n  Do you want to use this API key?\n\n"
         "  enter to confirm \u00b7 esc to cancel",
         true},
        {"a hint cut short that interrupts nothing", "  Paste your key \u00b7 esc to go b\u2026", true},
        {"claude's limit footer with its own key to cancel the automatic continue",
         "  \u23bf  You've hit your 5-hour limit \u00b7 resets 3:03pm (UTC)\n\n\u2500\u2500\u2500\u2500\n\u276f \n"
         "\u2500\u2500\u2500\u2500\n  \u26a0 Usage limit reached \u00b7 limit resets 3:03pm\n"
         "    Continuing shortly \u00b7 esc to cancel\n  \u23f5\u23f5 auto mode on (shift+tab to cycle)",
         false},
        {"a dialog below a limit, in a block of its own",
         "  \u23bf  You've hit your limit \u00b7 resets 5pm\n\n  Do you want to use this API key?\n\n    Yes\n"
         "  \u276f No (recommended)\n\n  enter to confirm \u00b7 esc to cancel",
         true},
    };
    // The tip and limit cases show the hint is judged per block between blank lines: a dialog's
    // hint in a block of its own asks even when a tip or limit message sits above it.
    for (const auto& c : cases) EXPECT_EQ(asks_you(c.screen), c.asks) << c.what;
}

// continues_by_itself is true only while the footer that offers to cancel an automatic continue is
// shown. The cases that need the limit in the footer are cancelled, already continued, a menu
// choice that mentions continuing, and a cancel hint with no limit.
TEST(UsageLimits, TheAgentContinuesByItselfWhileItsFooterOffersToCancelThat) {
    // Claude's empty input line between two rules; transcript is the limit message above it, and
    // the cases differ only in what lies around the box.
    const std::string box = "\u2500\u2500\u2500\u2500\n\u276f \n\u2500\u2500\u2500\u2500\n";
    const std::string transcript = "\u276f hello\n  \u23bf  You've hit your 5-hour limit \u00b7 resets 3:03pm (UTC)\n\n"
                                   "\u2237 Usage limit reached \u00b7 set to continue automatically at 3:03pm\n\n";
    struct Case {
        const char* what;
        std::string screen;
        bool continues;
    } cases[] = {
        {"before the reset",
         transcript + box + "  \u26a0 Usage limit reached \u00b7 limit resets 3:03pm\n"
                            "    Continuing automatically at 3:03pm \u00b7 esc to cancel\n  \u23f5\u23f5 auto mode on",
         true},
        {"after it", transcript + box + "  \u26a0 Usage limit reached \u00b7 limit resets 3:03pm\n"
                                        "    Continuing shortly \u00b7 esc to cancel",
         true},
        {"cancelled", transcript + "\u2237 Automatic continue cancelled \u00b7 /rate-limit-options to wait again\n\n" + box,
         false},
        {"continued", transcript + "\u2237 Usage limit reset \u00b7 Continuing automatically\n\n\u25cf Carrying on.\n\n" + box,
         false},
        {"a menu's choice to continue",
         "  \u23bf  You've hit your weekly limit \u00b7 resets Dec 16, 10:33am\n\n  What do you want to do?\n\n"
         "  \u276f 1. Stop and wait for limit to reset\n    2. Wait here, then continue automatically at Dec 16, "
         "10:33am\n\n  enter to confirm \u00b7 esc to cancel",
         false},
        {"no limit", "  Continuing the upload \u00b7 esc to cancel", false},
    };
    // Each case's what is printed on failure, so the failing row can be found in the table.
    for (const auto& c : cases) EXPECT_EQ(continues_by_itself(c.screen), c.continues) << c.what;
}

// detect distinguishes three outcomes: nullopt for no limit message, Limit::no_time() for a
// message whose reset cannot be read, and Limit::at(ms) for a readable reset.
TEST(UsageLimits, FindsTheMessageAndItsResetTime) {
    auto utc = zone("UTC");
    // Noon UTC in milliseconds, the reading time for most cases.
    const uint64_t noon = at(*utc, 2025, 6, 10, 12, 0);
    struct Case {
        const char* screen;
        // Clock times resolve to the next one after now: "resets 5pm" read at 17:02 gives 17:00
        // the next day, while 30 s after 17:00 still gives today's 17:00. 12am is the coming
        // midnight and 12pm is noon itself.
        uint64_t now;
        // no_time covers messages with an impossible clock time (13pm, 0am), a unit that is no
        // time unit (ms, steps) or no time at all ("try again later").
        std::optional<Limit> want;
    } cases[] = {
        {"You've hit your limit · resets 5pm", noon, Limit::at(at(*utc, 2025, 6, 10, 17, 0))},
        {"You've hit your limit · resets 5pm", at(*utc, 2025, 6, 10, 17, 2), Limit::at(at(*utc, 2025, 6, 11, 17, 0))},
        {"You've hit your limit · resets 5pm", at(*utc, 2025, 6, 10, 17, 0) + 30'000,
         Limit::at(at(*utc, 2025, 6, 10, 17, 0))},
        {"limit reached · resets 12am", noon, Limit::at(at(*utc, 2025, 6, 11, 0, 0))},
        {"limit reached · resets 12pm", noon, Limit::at(noon)},
        {"limit reached · resets 13pm", noon, Limit::no_time()},
        {"limit reached · resets 0am", noon, Limit::no_time()},
        {"5-hour limit reached ∙ resets 9:30am", noon, Limit::at(at(*utc, 2025, 6, 11, 9, 30))},
        {"Usage limit reached, try again in 2h 30m", noon, Limit::at(noon + 9'000'000)},
        {"limit reached · try again in 5 hours", noon, Limit::at(noon + 18'000'000)},
        {"limit reached · try again in 45 ms", noon, Limit::no_time()},
        // Seconds to the ms, alone or after other units, in a word of their own or not.
        {"Usage limit reached, try again in 20s", noon, Limit::at(noon + 20'000)},
        {"limit reached · try again in 45 seconds", noon, Limit::at(noon + 45'000)},
        {"limit reached · try again in 1 second", noon, Limit::at(noon + 1'000)},
        {"limit reached · try again in 10 secs.", noon, Limit::at(noon + 10'000)},
        {"limit reached · try again in 30 sec", noon, Limit::at(noon + 30'000)},
        {"limit reached · try again in 1m 30s", noon, Limit::at(noon + 90'000)},
        {"limit reached · try again in 1m30s", noon, Limit::at(noon + 90'000)},
        {"limit reached · try again in 2 hours, 1 second", noon, Limit::at(noon + 7'201'000)},
        {"limit reached · try again in 1.898s", noon, Limit::at(noon + 1'898)},
        {"limit reached · try again in 1.5 hours", noon, Limit::at(noon + 5'400'000)},
        // A part of a ms is waited for whole.
        {"limit reached · try again in 2.0004 seconds", noon, Limit::at(noon + 2'001)},
        // Other words that begin as a unit does are none.
        {"limit reached · try again in 5 steps", noon, Limit::no_time()},
        // Beyond what the clock can hold: the end of time, not a moment long past.
        {"limit reached · try again in 18446744073709551615 days", noon,
         Limit::at(std::numeric_limits<uint64_t>::max())},
        {"limit reached · resets jan 5th, 9:30am", noon, Limit::at(at(*utc, 2026, 1, 5, 9, 30))},
        {"limit reached · resets Jun 20, 9:30am", noon, Limit::at(at(*utc, 2025, 6, 20, 9, 30))},
        {"■ You've hit your usage limit. Upgrade to Pro or try again in 2 days 3 hours 5 minutes.", noon,
         Limit::at(noon + 2 * 86'400'000 + 3 * 3'600'000 + 5 * 60'000)},
        {"■ You've hit your usage limit. Upgrade to Pro, or try again at Oct 5th, 2025 3:05 PM.", noon,
         Limit::at(at(*utc, 2025, 10, 5, 15, 5))},
        // A year written out is not rolled forward.
        {"You've hit your usage limit. Try again at Oct 5th, 2025 3:05 PM.", at(*utc, 2025, 11, 1, 0, 0),
         Limit::at(at(*utc, 2025, 10, 5, 15, 5))},
        // The zone in brackets is the one the clock time is in.
        {"You've hit your limit · resets 5pm (Europe/Berlin)", noon, Limit::at(at(*utc, 2025, 6, 10, 15, 0))},
        {"You've hit your limit · resets 5pm (Nowhere/Land)", noon, Limit::at(at(*utc, 2025, 6, 10, 17, 0))},
        // The phrase on one line, the time on the next: only the longer phrases count when joined.
        {"You've hit your usage limit.\nTry again at 3pm.", noon, Limit::at(at(*utc, 2025, 6, 10, 15, 0))},
        {"Approaching usage limit\nresets 5pm", noon, std::nullopt},
        {"You've hit your limit", noon, std::nullopt},
        {"All tests pass. Resets at 5pm are fine.", noon, std::nullopt},
        // The agents' own wordings, with the day when the reset is on another one.
        {"⎿  You've hit your 5-hour limit · resets 10:18am (UTC)", at(*utc, 2025, 6, 10, 9, 0),
         Limit::at(at(*utc, 2025, 6, 10, 10, 18))},
        {"⎿  You've hit your weekly limit · resets Dec 16, 10:33am (UTC)", noon,
         Limit::at(at(*utc, 2025, 12, 16, 10, 33))},
        {"■ You’ve hit your usage limit. Try again at 10:28 AM.", noon, Limit::at(at(*utc, 2025, 6, 11, 10, 28))},
        {"■ You’ve hit your usage limit. Try again at Dec 15th, 2026 6:03 PM.", noon,
         Limit::at(at(*utc, 2026, 12, 15, 18, 3))},
        {"■ You’ve hit your usage limit. Try again later.", noon, Limit::no_time()},
        // The agent's own continue cancelled: its footer is gone, the message above still tells.
        {"❯ hello\n  ⎿  You've hit your 5-hour limit · resets 10:36am (UTC)\n     /upgrade to increase your usage "
         "limit.\n\n∷ Usage limit reached · set to continue automatically at 10:36am\n\n∷ Automatic continue "
         "cancelled · /rate-limit-options to wait again\n────\n❯\n────\n  ⏵⏵ auto mode on (shift+tab to "
         "cycle)",
         at(*utc, 2025, 6, 10, 10, 0), Limit::at(at(*utc, 2025, 6, 10, 10, 36))},
        // A warning before the limit is no limit.
        {"⚠ Heads up, you have less than 5% of your 5h limit left. Run /status for a breakdown.", noon, std::nullopt},
        {"You hit the limit of what I can explain · resets are hard", noon, std::nullopt},
        {"Approaching usage limit · resets at 9pm", noon, std::nullopt},
        {"You're close to your usage limit, which resets in 2h", noon, std::nullopt},
    };
    // 2h 30m is 9,000,000 ms, and 2.0004 s is 2000.4 ms rounded up to 2001. A count of days too
    // big for uint64 saturates at its maximum. 5pm in Berlin is 15:00 UTC in June, and an unknown
    // zone in brackets falls back to the zone passed in.
    for (const auto& c : cases) EXPECT_EQ(detect(c.screen, c.now, *utc), c.want) << c.screen;
}

TEST(UsageLimits, TheMessageIsWhatTheAgentShowsNotWhatFollowsIt) {
    // What the screen shows below the message (a spinner, a clock) leaves the message as it is.
    auto below = [](const char* line) {
        // The message spans two lines, with the changing line drawn below it.
        return std::string("You've hit your usage limit.\nTry again at 3pm.\n") + line + "\n";
    };
    // The two screens differ only in the clock on the line below the message.
    auto a = limit_message(below("› ready 12:00")), b = limit_message(below("› ready 12:01"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->shown, b->shown);
    // shown here is lower-cased, starts at "hit", and joins the message's two lines with a space.
    EXPECT_EQ(a->shown, "hit your usage limit. try again at 3pm.");
    // Different reset hours must give different shown texts, so a new reset is not taken for the
    // old message.
    EXPECT_NE(limit_message("You've hit your limit · resets 5pm")->shown,
              limit_message("You've hit your limit · resets 6pm")->shown);
}

// line is the zero-based screen line where the message begins. With two messages it is the last
// one, and a phrase with its time on the next line gives the phrase's line.
TEST(UsageLimits, TheMessageNamesTheScreenLineItBeginsOn) {
    struct Case {
        const char* screen;
        size_t line;
    } cases[] = {
        {"\n\n> hello\nYou've hit your limit · resets 5pm\n> ", 3},
        // The last of two, each on its own line.
        {"You've hit your limit · resets 5pm\n> continue\n\nYou've hit your limit · resets 5pm\n> ", 3},
        // Told over two lines: where the phrase begins.
        {"> hello\n\nYou've hit your usage limit.\nTry again at 3pm.\n\n> ", 2},
    };
    for (const auto& c : cases) {
        auto message = limit_message(c.screen);
        ASSERT_TRUE(message) << c.screen;
        EXPECT_EQ(message->line, c.line) << c.screen;
    }
}

// sent_text takes the screen line at the cursor and the text sent. It returns what that line shows
// after its prompt mark, with box borders stripped. When the line shows nothing after a mark, or
// has no mark, it returns the sent text's first non-empty line, trimmed.
TEST(SentLine, IsWhereTheAgentShowsWhatWasSentAboveItsInputLine) {
    EXPECT_EQ(sent_text("❯ continue", ""), "continue");
    EXPECT_EQ(sent_text("│ ›  fix the tests │", "fix the"), "fix the tests");
    // Typed faster than the screen showed it.
    EXPECT_EQ(sent_text("❯ ", " continue "), "continue");
    EXPECT_EQ(sent_text("", "continue"), "continue");
    EXPECT_EQ(sent_text("❯ ", ""), "");
    // A marked numbered choice is a menu, not a sent message, so nothing is read from it.
    EXPECT_EQ(sent_text("› 1. Stop and wait for limit to reset", ""), "");  // a menu's choice
    // A message of several lines shows its first after the prompt mark; the cursor is on its last.
    EXPECT_EQ(sent_text("  and the second", "first line\nand the second"), "first line");
    EXPECT_EQ(sent_text("", "\n\n  first line\nsecond"), "first line");
    // sent_line finds the last line above the agent's current input line that shows the sent text
    // after a prompt mark. A long message matches by its on-screen beginning. The input line
    // itself, a line with no mark and an empty sent text give nullopt.
    struct Case {
        const char* what;
        const char* screen;
        const char* sent;
        std::optional<size_t> want;
    } cases[] = {
        {"claude's transcript", "❯ hello\n  ⎿  limit\n❯ continue\n  ⎿  limit\n────\n❯ \n────", "continue", 2},
        {"the last of two", "> continue\nx\n> continue\ny\n> ", "continue", 2},
        {"not yet taken: only the input line shows it", "> hello\nlimit\n> continue", "continue", std::nullopt},
        {"codex, above its input line and footer", "› go\n\n■ limit\n\n› Ask Codex\n\n  gpt-6", "go", 0},
        {"a long message shows its beginning", "> please look at every failing test in the suite and fix\n> ",
         "please look at every failing test in the suite and fix them all", 0},
        {"words without a prompt mark", "continue\n> ", "continue", std::nullopt},
        {"nothing sent", "> \n> ", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(sent_line(c.screen, c.sent), c.want) << c.what;
}

TEST(UsageLimits, TheNoticeNamesTheDayOfAResetOnAnotherDay) {
    auto utc = zone("UTC");
    auto berlin = zone("Europe/Berlin");
    // now is 22:30 UTC; Berlin is UTC+1 in December, so 23:30 UTC is already 00:30 the next day
    // there.
    const uint64_t now = at(*utc, 2026, 12, 13, 22, 30);
    struct Case {
        uint64_t reset;
        const Zone& zone;
        // when gives the time alone in 24-hour form for a reset on now's day in that zone. On
        // another day it adds weekday, day and month, and the year when it differs from now's.
        const char* want;
    } cases[] = {
        {at(*utc, 2026, 12, 13, 23, 59), *utc, "at 23:59"},
        {at(*utc, 2026, 12, 16, 10, 33), *utc, "on Wed 16 Dec at 10:33"},
        {at(*utc, 2026, 12, 14, 0, 5), *utc, "on Mon 14 Dec at 00:05"},
        // The day is the one in the zone: 23:30 UTC is past midnight in Berlin.
        {at(*utc, 2026, 12, 13, 23, 30), *berlin, "on Mon 14 Dec at 00:30"},
        {at(*utc, 2026, 12, 13, 22, 50), *berlin, "at 23:50"},
        {at(*utc, 2027, 1, 2, 9, 0), *utc, "on Sat 2 Jan 2027 at 09:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(when(c.reset, now, c.zone), c.want) << c.want;
}

// input_line returns the agent's own prompt line near the bottom, with its mark (a non-breaking
// space after it too) stripped and wrapped lines joined by newlines. It gives nullopt for a menu's
// marked choice, a prompt far above the bottom and text that merely begins with an arrow.
TEST(InputLine, IsTheAgentsOwnPromptNotAMenuChoice) {
    struct Case {
        const char* what;
        const char* screen;
        std::optional<std::string> want;
    } cases[] = {
        {"claude's box",
         "❯ hello\n  ⎿  You've hit your limit\n────\n❯\u00a0continue\n────\n  ⏵⏵ auto mode on\n",
         "continue"},
        {"claude's empty box",
         "❯ hello\n────\n❯ \n────\n  ⏵⏵ auto mode on\n  ⚠ Usage limit reached\n", ""},
        {"codex", "› hello\n■ You’ve hit your usage limit.\n\n› Ask Codex to do anything\n\n  GPT · /tmp · hello\n",
         "Ask Codex to do anything"},
        {"a plain prompt", "Fake reply: hi\n> ", ""},
        {"a line codex wrapped", "› hello\n\n› the quick brown\n  fox jumps\n────\n  GPT · /tmp · hello\n",
         "the quick brown\nfox jumps"},
        {"codex's popup",
         "› hello\n  Approaching rate limits\n  Switch to gpt-6-luna for lower credit usage?\n"
         "› 1. Switch to gpt-6-luna\n  2. Keep current model\n  3. Keep current model (never show again)\n"
         "  enter select · esc back\n",
         std::nullopt},
        {"claude's menu",
         "❯ /rate-limit-options\n────\n  What do you want to do?\n\n  ❯ 1. Stop and wait for limit to "
         "reset\n    2. Wait here\n    3. Upgrade your plan\n\n  enter to confirm · esc to cancel\n",
         std::nullopt},
        {"a prompt scrolled far up", "❯ hello\na\nb\nc\nd\ne\nf\n", std::nullopt},
        {"an arrow in a sentence", "->not a prompt\n>>> python\n", std::nullopt},
        {"a menu taller than the window, its choice above it",
         "❯ /model\n\n  ❯ 1. One\n    2. Two\n    3. Three\n    4. Four\n    5. Five\n    6. Six\n    7. Seven\n",
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(input_line(c.screen), c.want) << c.what;
}

// A draft of many lines (Shift+Enter) pushes its first line, the one with the prompt mark, up out
// of the screen's last lines: it is still the user's text, whatever its height.
TEST(InputLine, IsADraftOfManyLinesWhateverItsHeight) {
    // The draft's twenty lines put its marked first line far above the bottom, yet the whole draft
    // down to the rule comes back with the paragraph's blank line dropped.
    std::string claude = "❯ hello\n  ⎿  You've hit your limit\n────\n❯ line 1\n", want = "line 1";
    for (int i = 2; i <= 20; ++i) {
        claude += (i == 12 ? "\n  line " : "  line ") + std::to_string(i) + "\n";  // a paragraph's blank line
        want += "\nline " + std::to_string(i);
    }
    EXPECT_EQ(input_line(claude + "────\n  ⏵⏵ auto mode on\n"), want);
    // Codex's footer is indented like the draft: part of what it reads, which only has to be text.
    std::string codex = "› line 1\n";
    for (int i = 2; i <= 20; ++i) codex += "  line " + std::to_string(i) + "\n";
    const auto draft = input_line(codex + "\n  gpt-6 · ~/proj\n");
    ASSERT_TRUE(draft);
    // Only the start is checked, since the indented footer ends up in the draft too.
    EXPECT_TRUE(draft->starts_with("line 1\nline 2\n")) << *draft;
    // Its first line empty: still text.
    EXPECT_EQ(input_line("> \n  a\n  b\n  c\n  d\n  e\n  f\n"), "\na\nb\nc\nd\ne\nf");
}

// A message read some time after it showed: a time of day or a date is the next one after it
// showed, a relative time counts from the reading.
TEST(UsageLimits, AResetIsReadAgainstWhenItsMessageShowed) {
    auto utc = zone("UTC");
    // The message showed at 16:43:50 and is read four minutes later at 16:47.
    const uint64_t shown = at(*utc, 2025, 6, 10, 16, 43) + 50'000, read_at = at(*utc, 2025, 6, 10, 16, 47);
    struct Case {
        const char* text;
        Limit want;
    } cases[] = {
        {"resets 4:44pm", Limit::at(at(*utc, 2025, 6, 10, 16, 44))},
        {"resets 4:43pm", Limit::at(at(*utc, 2025, 6, 10, 16, 43))},
        {"resets 4:42pm", Limit::at(at(*utc, 2025, 6, 11, 16, 42))},
        {"resets jun 10, 4:44pm", Limit::at(at(*utc, 2025, 6, 10, 16, 44))},
        {"try again in 2h", Limit::at(read_at + 7'200'000)},
        {"try again later", Limit::no_time()},
    };
    // Clock times resolve against shown: 4:43pm, 50 s before it, is still that day, while 4:42pm
    // moves to the next day. "in 2h" counts from read_at.
    for (const auto& c : cases) {
        EXPECT_EQ(read_shown(c.text, shown, read_at, *utc), c.want) << c.text;
        // When shown equals read_at, read_shown must agree with read, so read is a message read
        // the moment it appears.
        EXPECT_EQ(read_shown(c.text, read_at, read_at, *utc), read(c.text, read_at, *utc)) << c.text;
    }
}

TEST(UsageLimits, ClockTimesFollowDaylightSaving) {
    auto ny = zone("America/New_York");
    auto utc = zone("UTC");
    // The evening before clocks go back: tomorrow 5pm is 25 hours away.
    uint64_t now = at(*utc, 2025, 11, 1, 22, 0);  // 18:00 EDT
    // At 18:00 EDT (UTC-4), tomorrow's 5pm falls after the change to EST (UTC-5), so it is 22:00
    // UTC, 25 hours later.
    EXPECT_EQ(read("resets 5pm", now, *ny), Limit::at(at(*utc, 2025, 11, 2, 22, 0)));
    // A time that does not exist on the night clocks go forward moves past the gap.
    now = at(*utc, 2025, 3, 9, 5, 30);  // 00:30 EST
    // 2:30am does not exist that night; it comes out as 07:30 UTC, which is 3:30 EDT, later than
    // 3am EDT at 07:00 UTC below.
    EXPECT_EQ(read("resets 2:30am", now, *ny), Limit::at(at(*utc, 2025, 3, 9, 7, 30)));
    EXPECT_EQ(read("resets 3am", now, *ny), Limit::at(at(*utc, 2025, 3, 9, 7, 0)));
}

// Names match regardless of case. Empty names, a bare region, ".." segments, doubled slashes and
// spaces are refused, so only screen text that has a zone name's form is looked up.
TEST(UsageLimits, ZonesAreFoundOnlyByWellFormedNames) {
    EXPECT_TRUE(named_zone("europe/berlin"));
    EXPECT_TRUE(named_zone("utc"));
    for (const char* bad : {"", "europe", "../etc/passwd", "europe/../europe/berlin", "europe//berlin", "a b"})
        EXPECT_FALSE(named_zone(bad)) << bad;
}

}  // namespace
}  // namespace limits
