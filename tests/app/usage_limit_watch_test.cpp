// What the usage-limit watch does from one look at the agent's screen to the next: the agent's own
// continue left to it, "continue" typed only into an empty input line.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include "app/tab.h"
#include "app/usage_limit_watch.h"
#include "term/terminal.h"

namespace {

// Both constants are in milliseconds, the unit of every time the watch functions take here;
// reset_moment also returns milliseconds.
constexpr std::uint64_t kSecond = 1'000, kMinute = 60'000;


// A row of 100 copies of one box-drawing character: the rule that the claude helper puts between
// the transcript and the input box.
std::string rule() {
    std::string out;
    for (int i = 0; i < 100; ++i) out += "\u2500";
    return out;
}

// Claude's screen after "hello" hit the 5-hour limit, with `box` (its input box and what is under it).
std::string claude(const std::string& box, const std::string& transcript_end = "") {
    // Lines end in "\r\n" so each one starts at column 0 of the fed terminal. The limit line names
    // 4:44pm (UTC), which the UTC fixture turns into the same instant as reset_moment.
    // `transcript_end` goes below the status line and above the rule.
    return "\u276f hello\r\n  \u23bf  You've hit your 5-hour limit \u00b7 resets 4:44pm (UTC)\r\n\r\n"
           "\u2237 Usage limit reached \u00b7 set to continue automatically at 4:44pm\r\n\r\n" +
           transcript_end + rule() + "\r\n" + box;
}

// The input box while the agent's own continue is pending: an empty prompt, the rule, a warning
// naming the reset, the `continuing` phrase with its Esc hint, and the mode line. The tests pass
// either "Continuing automatically at 4:44pm" or "Continuing shortly".
std::string footer(const std::string& continuing) {
    return "\u276f \r\n" + rule() + "\r\n  \u26a0 Usage limit reached \u00b7 limit resets 4:44pm\r\n    " + continuing +
           " \u00b7 esc to cancel\r\n  \u23f5\u23f5 auto mode on (shift+tab to cycle)";
}

// An input box with no limit footer under it: the prompt holding `typed`, the rule and the mode
// line. Drawn after the reset, it shows that the agent's own footer has gone.
std::string input_box(const std::string& typed) {
    return "\u276f " + typed + "\r\n" + rule() + "\r\n  \u23f5\u23f5 auto mode on (shift+tab to cycle)";
}

// What the transcript shows once Esc cancelled the agent's automatic continue; passed as
// claude()'s `transcript_end`.
const std::string kCancelled = "\u2237 Automatic continue cancelled \u00b7 /rate-limit-options to wait again\r\n\r\n";

// A codex screen after "hello" hit its limit ("Try again at 4:44 PM"), with `line` in its input
// line and a status line below it.
std::string codex(const std::string& line) {
    return "\u203a hello\r\n\r\n\u25a0 You\u2019ve hit your usage limit. Try again at 4:44 PM.\r\n\r\n\u203a " + line +
           "\r\n\r\n  gpt-6 \u00b7 ~/proj";
}

// Every reset time on screen is read in local time, so TZ is pinned to UTC. Then 4:44pm is 16:44,
// the instant that reset_moment builds with timegm.
struct UsageLimitWatch : ::testing::Test {
    void SetUp() override {
        // tzset makes the changed TZ take effect for later local-time conversions in this process.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        // Restores the process default so later test suites don't run in UTC.
        unsetenv("TZ");
        tzset();
    }
};

// A tab named "agent" whose terminal shows what the test draws.
app::Tab agent_tab() {
    // A fresh tab per case, so no limit state carries over between cases.
    app::Tab tab;
    // The expected notes start with "agent", this title.
    tab.title = "agent";
    tab.custom_title = true;
    // An empty demo terminal: each test feeds the agent's screen itself.
    tab.terminal = term::Terminal::demo("");
    return tab;
}

// 16:44 UTC on a day of 2030.
std::uint64_t reset_moment() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 10 June 2030. The "tomorrow" notes
    // that read "Tue 11 Jun" follow from it.
    t.tm_year = 130;
    t.tm_mon = 5;
    t.tm_mday = 10;
    t.tm_hour = 16;
    t.tm_min = 44;
    // timegm reads the fields as UTC whatever TZ holds. Seconds times 1000 gives milliseconds.
    return std::uint64_t(timegm(&t)) * 1000;
}

// "hello" answered by `limit` (reset at `r`), continued a minute after the reset by the typed
// "continue", which the agent takes ("Carrying on.").
void hello_continued(app::Tab& tab, const std::string& limit, std::uint64_t r, std::vector<std::string>& notes) {
    // Draws straight onto the screen under its lock, as the agent's output would.
    const auto draw = [&](const std::string& bytes) { tab.terminal->lock_screen()->feed(bytes); };
    // The conversation up to the limit, with the cursor left on an empty prompt.
    draw("\u276f hello\r\n" + limit + "\u276f ");
    // Ten minutes before the reset: the limit is seen and the "hit" note is added.
    app::watch_usage_limit(tab, r - 10 * kMinute, notes);
    // A minute after the reset: the input line is empty, so the watch types "continue".
    app::watch_usage_limit(tab, r + kMinute, notes);
    // The test draws the typed word into the input line itself, as the agent would echo it.
    draw("continue");
    // Enter once the input has settled; taken once the input line no longer holds it.
    app::watch_typed_continue(tab, r + kMinute + kSecond, notes);
    app::watch_typed_continue(tab, r + kMinute + 2 * kSecond, notes);
    // The agent's answer and a new empty prompt: the typed word has left the input line.
    draw("\r\n  Carrying on.\r\n\u276f ");
    app::watch_typed_continue(tab, r + kMinute + 6 * kSecond, notes);
    // One more look after the continue was taken, a minute later.
    app::watch_usage_limit(tab, r + 2 * kMinute, notes);
}

}  // namespace

TEST_F(UsageLimitWatch, TheAgentsOwnContinueIsLeftToItAndTheUsersTextIsNeverAddedTo) {
    const std::uint64_t r = reset_moment();
    // Look redraws or just looks, Work is one sighting of output, Busy is sightings every 100 ms
    // for 5 s, and Keys is a keypress time such as Esc.
    enum class What { Look, Work, Busy, Keys };  // Busy: 5 s of output
    struct Step {
        std::uint64_t at;
        // A Look with an empty screen keeps what is drawn and only looks again at the later time.
        What what = What::Look;
        std::string screen = {};
    };
    // 16:44 is the 4:44pm on screen read in UTC. Reading the cases: the agent's footer still up or
    // work after the reset means nothing is typed. With the footer gone and no work, "continue" is
    // typed a minute later: input box seen at r+1m, typed at r+2m but not at r+2m-1. A draft in
    // the input line gives the unsent note and never a keypress.
    const std::string hit = "agent hit its usage limit. It will continue at 16:44.";
    const std::string continuing = "agent is continuing after its usage limit.";
    const std::string unsent = "The usage limit of agent has reset. Your unsent text is still in its input line.";
    const std::string automatic = footer("Continuing automatically at 4:44pm"), shortly = footer("Continuing shortly");
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> typed, notes;
    } cases[] = {
        {"its footer stays: nothing typed, however long",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r + kMinute, What::Look, claude(shortly)},
          {r + 30 * kMinute, What::Look, claude(shortly)}},
         {},
         {hit}},
        {"it continues by itself: a moment's work after the reset is enough",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r + kMinute, What::Look, claude(shortly)},
          {r + 100 * kSecond, What::Work},
          {r + 110 * kSecond, What::Look, claude(input_box(""), "\u2237 Usage limit reset \u00b7 Continuing automatically\r\n\r\n")}},
         {},
         {hit, continuing}},
        {"its footer went without any work: continue once its own was due",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r + kMinute, What::Look, claude(input_box(""))},
          {r + 2 * kMinute - 1, What::Look},
          {r + 2 * kMinute, What::Look}},
         {"continue"},
         {hit}},
        {"its footer redrawn busily as the reset passes is no continue: Esc on it, continued",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r + 5 * kSecond, What::Look, claude(shortly)},
          {r + 6 * kSecond, What::Busy},
          {r + 30 * kSecond, What::Keys},
          {r + kMinute, What::Look, claude(input_box(""), kCancelled)}},
         {"continue"},
         {hit}},
        {"5 s of output before the reset with nothing sent (a repaint, a job of its own): kept, continued",
         {{r - 10 * kMinute, What::Look, claude(input_box(""))},
          {r - 9 * kMinute, What::Busy},
          {r - 8 * kMinute, What::Look},
          {r + kMinute, What::Look}},
         {"continue"},
         {hit}},
        {"work before the reset is not its continue",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r - 9 * kMinute, What::Work},
          {r + kMinute, What::Look, claude(input_box(""))},
          {r + 2 * kMinute, What::Look}},
         {"continue"},
         {hit}},
        {"cancelled with Esc: continued a minute after the reset",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r - 9 * kMinute, What::Keys},
          {r - 9 * kMinute, What::Work},
          {r + kMinute - 1, What::Look, claude(input_box(""), kCancelled)},
          {r + kMinute, What::Look}},
         {"continue"},
         {hit}},
        {"cancelled, with a draft left in the input line",
         {{r - 10 * kMinute, What::Look, claude(automatic)},
          {r - 9 * kMinute, What::Keys},
          {r + kMinute, What::Look, claude(input_box("my draft"), kCancelled)},
          {r + 10 * kMinute, What::Look}},
         {},
         {hit, unsent}},
        {"codex's faint placeholder is no draft",
         {{r - 10 * kMinute, What::Look, codex("\x1b[2mAsk Codex to do anything\x1b[22m")}, {r + kMinute, What::Look}},
         {"continue"},
         {hit}},
        {"a draft in codex's input line",
         {{r - 10 * kMinute, What::Look, codex("fix the tests")}, {r + kMinute, What::Look}},
         {},
         {hit, unsent}},
    };
    // Each case starts from its own new tab, with the captured keys and notes emptied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        std::vector<std::string> typed, notes;
        // The observer records every write the watch makes to the agent, so `typed` is exactly
        // what it sent.
        tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(bytes); });
        for (const Step& step : c.steps) {
            // The agent draws its whole screen anew.
            if (!step.screen.empty()) tab.terminal->lock_screen()->feed("\x1b[H\x1b[2J" + step.screen);
            // A Keys step only moves the last-input time; nothing is written to the terminal.
            if (step.what == What::Keys) tab.last_input_ms = step.at;
            if (step.what == What::Work) {
                // Work is reported after its start time is set, as one sighting at the step's
                // time.
                tab.work_started_ms = step.at;
                app::usage_limit_saw_work(tab, step.at, notes);
            }
            if (step.what == What::Busy) {
                // Busy reports 51 sightings, from `at` to `at` + 5000 ms in 100 ms steps: output
                // that lasts, not a moment's.
                tab.work_started_ms = step.at;
                for (std::uint64_t t = step.at; t <= step.at + 5 * kSecond; t += 100)
                    app::usage_limit_saw_work(tab, t, notes);
            }
            // This test never calls watch_typed_continue, so a typed "continue" never gets its
            // Enter. That is why the expected keys hold "continue" alone, with no "\r".
            if (step.what == What::Look && !app::typed_continue_pending(tab)) app::watch_usage_limit(tab, step.at, notes);
        }
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(notes, c.notes);
        // Only a kept draft leaves the tab asking the user. Every case lists at least one note, so
        // back() is always valid.
        EXPECT_EQ(tab.asking, c.notes.back() == unsent);
    }
}

// One terminal through a conversation: what the agent draws, what is sent to it, and the watch's
// looks. A limit message below something sent after the kept limit is new, whatever it reads; the
// kept one drawn again, moved or swapped for another line of it, is the same limit.
TEST_F(UsageLimitWatch, ALimitIsNewOnlyBelowSomethingSentAfterTheKeptOne) {
    // `day` is 24 hours in milliseconds, used for a look long after any reset.
    const std::uint64_t r = reset_moment(), day = 24 * 60 * kMinute;
    const std::string limit = "  \u23bf  You've hit your 5-hour limit \u00b7 resets 4:44pm (UTC)\r\n";
    // A limit message with no reset time in it.
    const std::string no_time = "  \u23bf  Usage limit reached \u00b7 try again later.\r\n";
    const std::string hit = "agent hit its usage limit. It will continue at 16:44.";
    // 4:44pm has passed by the time this limit is seen, so the next 16:44 is the following day:
    // Tue 11 Jun 2030.
    const std::string hit_tomorrow = "agent hit its usage limit. It will continue on Tue 11 Jun at 16:44.";
    // A timeless limit seen at 16:45:06 is given an hour from then, which shows as 17:45.
    const std::string hit_in_an_hour = "agent hit its usage limit. It will continue at 17:45.";
    const std::string continuing = "agent is continuing after its usage limit.";
    // The codex of a full screen: its transcript drawn from the top of the alternate screen, the
    // input line at the bottom.
    const auto codex_screen = [](const std::vector<std::string>& transcript) {
        // Switches to the alternate screen, homes the cursor and clears it.
        std::string out = "\x1b[?1049h\x1b[H\x1b[2J";
        for (size_t i = 0; i < transcript.size(); ++i)
            out += "\x1b[" + std::to_string(i + 1) + ";1H" + transcript[i];
        // The input line on row 28: "› " and a placeholder in faint text. The cursor is left just
        // after the prompt, at column 3.
        return out + "\x1b[28;1H\u203a \x1b[2mAsk Codex to do anything\x1b[22m\x1b[28;3H";
    };
    const std::string codex_limit = "\u25a0 You\u2019ve hit your usage limit. Try again at 4:44 PM.";
    enum class What { Draw, Send, Look, Work };
    struct Step {
        What what;
        std::uint64_t at = 0;
        // Send writes `text` and then a lone carriage return, as two writes.
        std::string text = {};  // drawn, or sent with Enter
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> notes, typed;
    } cases[] = {
        {"the same words in answer to continue: tomorrow's limit",
         {{What::Draw, 0, "\u276f hello\r\n" + limit + "\u276f "},
          {What::Look, r - 10 * kMinute},
          {What::Look, r + kMinute},
          {What::Draw, 0, "continue"},
          {What::Look, r + kMinute + kSecond},
          {What::Look, r + kMinute + 2 * kSecond},
          {What::Draw, 0, "\r\n" + limit + "\u276f "},
          {What::Look, r + kMinute + 6 * kSecond},
          {What::Look, r + kMinute + 11 * kSecond}},
         {hit, continuing, hit_tomorrow},
         {"continue", "\r"}},
        {"no time, again right after continue: another hour from when it is seen",
         {{What::Draw, 0, "\u276f hello\r\n" + no_time + "\u276f "},
          {What::Look, r - 60 * kMinute},
          {What::Look, r + kMinute},
          {What::Draw, 0, "continue"},
          {What::Look, r + kMinute + kSecond},
          {What::Look, r + kMinute + 2 * kSecond},
          {What::Draw, 0, "\r\n" + no_time + "\u276f "},
          {What::Look, r + kMinute + 6 * kSecond},
          {What::Look, r + kMinute + 7 * kSecond}},
         {hit, continuing, hit_in_an_hour},
         {"continue", "\r"}},
        {"the user's message answered by the limit at once",
         {{What::Draw, 0, "\u276f hello\r\n" + limit + "\u276f "},
          {What::Look, r - 10 * kMinute},
          {What::Draw, 0, "go on"},
          {What::Send, r - 9 * kMinute, "go on"},
          {What::Draw, 0, "\r\n" + limit + "\u276f "},
          {What::Look, r - 9 * kMinute + 2 * kSecond}},
         {hit, hit},
         {"go on", "\r"}},
        {"an answer that is work leaves the old message above what was sent",
         {{What::Draw, 0, "\u276f hello\r\n" + limit + "\u276f "},
          {What::Look, r - 10 * kMinute},
          {What::Draw, 0, "go on"},
          {What::Send, r + 5 * kMinute, "go on"},
          {What::Work, r + 5 * kMinute},
          {What::Draw, 0, "\r\n  Done.\r\n\u276f "},
          {What::Look, r + day}},
         {hit, continuing},
         {"go on", "\r"}},
        {"drawn again in place, between a clear and its drawing, or its footer for the line above",
         {{What::Draw, 0, "\u276f hello\r\n" + limit + "\u2237 Usage limit reached \u00b7 limit resets 4:44pm\r\n\u276f "},
          {What::Look, r - 10 * kMinute},
          {What::Work, r - 9 * kMinute},
          {What::Draw, 0, "\x1b[H\x1b[2J"},
          {What::Look, r - 8 * kMinute},
          {What::Draw, 0, "\u276f hello\r\n" + limit + "\u276f "},
          {What::Look, r - 7 * kMinute}},
         {hit},
         {}},
        {"a new conversation inside the agent ends the wait",
         {{What::Draw, 0, "\u276f hello\r\n" + limit + "\u276f "},
          {What::Look, r - 10 * kMinute},
          {What::Draw, 0, "/clear"},
          {What::Send, r - 9 * kMinute, "/clear"},
          {What::Draw, 0, "\x1b[H\x1b[2J\u276f "},
          {What::Look, r - 9 * kMinute + kSecond},
          {What::Look, r - 9 * kMinute + 4 * kSecond},
          {What::Look, r + kMinute},
          {What::Look, r + day}},
         {hit},
         {"/clear", "\r"}},
        {"codex: the transcript scrolled up, the old message above what was sent and a new one below",
         {{What::Draw, 0, codex_screen({"\u203a hello", "", codex_limit})},
          {What::Look, r - 10 * kMinute},
          {What::Draw, 0, "\x1b[28;3H\x1b[Kcontinue"},
          {What::Send, r + 2 * kMinute, "continue"},
          {What::Draw, 0, codex_screen({codex_limit, "", "\u203a continue", "", codex_limit})},
          {What::Look, r + 2 * kMinute + kSecond}},
         {hit, hit_tomorrow},
         {"continue", "\r"}},
        {"codex: the old message moved up by the answer is the same",
         {{What::Draw, 0, codex_screen({"\u203a hello", "", codex_limit})},
          {What::Look, r - 10 * kMinute},
          {What::Draw, 0, "\x1b[28;3H\x1b[Kstatus?"},
          {What::Send, r + 2 * kMinute, "status?"},
          {What::Work, r + 2 * kMinute},
          {What::Draw, 0, codex_screen({codex_limit, "", "\u203a status?", "", "\u2022 All good."})},
          {What::Look, r + 3 * kMinute}},
         {hit, continuing},
         {"status?", "\r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        std::vector<std::string> notes, typed;
        tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(bytes); });
        for (const Step& step : c.steps) {
            if (step.what == What::Draw) tab.terminal->lock_screen()->feed(step.text);
            if (step.what == What::Send) {
                // Both writes reach the input observer, which is why `typed` lists the text and
                // "\r" apart.
                tab.terminal->write(step.text);
                tab.terminal->write("\r");
                // The send time is what the watch compares with where a limit message stands.
                tab.last_input_ms = step.at;
            }
            if (step.what == What::Work) {
                // Work starts 3 s after the step. Sightings follow every 100 ms for 7 s, longer
                // than the first test's Busy.
                tab.work_started_ms = step.at + 3 * kSecond;
                for (std::uint64_t t = tab.work_started_ms; t <= tab.work_started_ms + 7 * kSecond; t += 100)
                    app::usage_limit_saw_work(tab, t, notes);
            }
            if (step.what == What::Look) {
                // While a typed continue waits for its Enter or for the agent to take it, looks go
                // to the typed-continue watch; otherwise they go to the limit watch.
                if (app::typed_continue_pending(tab))
                    app::watch_typed_continue(tab, step.at, notes);
                else
                    app::watch_usage_limit(tab, step.at, notes);
            }
        }
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(typed, c.typed);
    }
}

// Continued, answered; then a turn the agent does not show as "❯ text", and the agent clears its
// screen and its history and prints the whole conversation again: the kept message lands on a
// later line than before. It is the kept one; a limit in answer to a turn with nothing cleared
// since is new.
TEST_F(UsageLimitWatch, TheKeptLimitPrintedAgainAfterATurnNotShownAsSentIsNoNewLimit) {
    const std::uint64_t r = reset_moment();
    const std::string limit = "  \u23bf  You've hit your 5-hour limit \u00b7 resets 4:44pm (UTC)\r\n";
    const std::string hit = "agent hit its usage limit. It will continue at 16:44.";
    const std::string continuing = "agent is continuing after its usage limit.";
    // The conversation as hello_continued leaves it. A reprint draws exactly this again, lower
    // down.
    const std::string kept = "\u276f hello\r\n" + limit + "\u276f continue\r\n  Carrying on.\r\n";
    // A two-option menu. "\x1b[1A\r" moves the cursor up one row to column 0, onto the first
    // option, as a menu's highlight would leave it.
    const std::string menu = "\r\n  Allow this edit?\r\n\u276f 1. Yes\r\n  2. No\x1b[1A\r";
    struct Case {
        const char* what;
        std::string input;             // drawn in the input line before Enter
        std::vector<std::string> keys;  // sent, the last one with Enter
        std::string shown;             // how the transcript shows the turn
        bool reprint;                  // else the agent answers with a limit below the turn
        std::vector<std::string> notes;
    } cases[] = {
        {"an empty Enter", "", {"\r"}, "", true, {hit, continuing}},
        {"a menu's choice", menu, {"\r"}, "  \u23bf  Edited\r\n", true, {hit, continuing}},
        {"a message of several lines", "first line\r\n  second line", {"first line", "\x1b\r", "second line\r"},
         "\u276f first line\r\n  second line\r\n", true, {hit, continuing}},
        {"a paste shown in short", "[Pasted text #1 +3 lines]", {"\x1b[200~a\rb\rc\x1b[201~", "\r"},
         "\u276f a\r\n  b\r\n  c\r\n", true, {hit, continuing}},
        {"a menu's choice answered by a limit, nothing cleared: new", menu, {"\r"}, "", false,
         {hit, continuing, "agent hit its usage limit. It will continue on Tue 11 Jun at 16:44."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        std::vector<std::string> notes;
        const auto draw = [&](const std::string& bytes) { tab.terminal->lock_screen()->feed(bytes); };
        hello_continued(tab, limit, r, notes);

        draw(c.input);
        // The keys go through the terminal; the last one carries the Enter.
        for (const std::string& keys : c.keys) tab.terminal->write(keys);
        // The turn counts as sent at r+3m, after the continue.
        tab.last_input_ms = r + 3 * kMinute;
        if (c.reprint) {
            // Home, clear the screen, then "\x1b[3J" clears the scrollback too. Forty earlier
            // lines push the kept message below where it stood.
            std::string all = "\x1b[H\x1b[2J\x1b[3J";
            for (int i = 0; i < 40; ++i) all += "earlier line " + std::to_string(i) + "\r\n";
            draw(all + kept + c.shown + "  Done.\r\n\u276f ");
        } else {
            // Down one row past the menu's second option, then a limit drawn below the turn: an
            // answer, not a reprint.
            draw("\x1b[1B\r\n" + limit + "\u276f ");
        }
        app::watch_usage_limit(tab, r + 4 * kMinute, notes);
        // A day later nothing further is expected: a limit that was not taken as new yields no
        // more notes.
        app::watch_usage_limit(tab, r + 24 * 60 * kMinute, notes);
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(UsageLimitWatch, AResetAtTheEndOfTimeIsNeverDue) {
    app::Tab tab;
    // Here the terminal starts with the input box already drawn, and the tab keeps its default
    // title.
    tab.terminal = term::Terminal::demo(claude(input_box("")));
    std::vector<std::string> typed, notes;
    tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(bytes); });
    // At the reset moment, with no footer, the watch sees the limit and starts waiting.
    app::watch_usage_limit(tab, reset_moment(), notes);
    ASSERT_TRUE(tab.limit_waiting);
    // Forces a reset just under the largest 64-bit value. An hour of looks must type nothing and
    // keep waiting, so the watch's arithmetic on the reset time must not wrap round to an early
    // instant.
    tab.limit_reset_ms = std::numeric_limits<std::uint64_t>::max() - kSecond;
    app::watch_usage_limit(tab, reset_moment() + kMinute, notes);
    app::watch_usage_limit(tab, reset_moment() + 60 * kMinute, notes);
    EXPECT_TRUE(typed.empty());
    EXPECT_TRUE(tab.limit_waiting);
}

// Continued at its reset and answered, then an empty Enter: nothing goes to the agent. A resize
// makes it draw its conversation again, the kept message lower than before, on either screen and
// without clearing it. Where it stands says nothing after a redraw: no new limit. Drawn lower with
// nothing resized, it stands below what was sent, as an answer would.
TEST_F(UsageLimitWatch, WhatIsDrawnAgainAfterAResizeIsNoNewLimitByWhereItStands) {
    const std::uint64_t r = reset_moment();
    const std::string limit = "  \u23bf  You've hit your 5-hour limit \u00b7 resets 4:44pm (UTC)\r\n";
    const std::string hit = "agent hit its usage limit. It will continue at 16:44.";
    const std::string continuing = "agent is continuing after its usage limit.";
    struct Case {
        const char* what;
        bool alt;
        bool resized;
        std::vector<std::string> notes;
    } cases[] = {
        {"the alternate screen, resized", true, true, {hit, continuing}},
        {"the main screen, resized", false, true, {hit, continuing}},
        {"the alternate screen, nothing resized", true, false,
         {hit, continuing, "agent hit its usage limit. It will continue on Tue 11 Jun at 16:44."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab = agent_tab();
        std::vector<std::string> notes;
        const auto draw = [&](const std::string& bytes) { tab.terminal->lock_screen()->feed(bytes); };
        const std::string conversation = "\u276f hello\r\n" + limit + "\u276f continue\r\n  Carrying on.\r\n";
        // With "\x1b[?1049h" the whole conversation runs on the alternate screen; otherwise it
        // stays on the main one.
        draw(c.alt ? "\x1b[?1049h" : "");
        hello_continued(tab, limit, r, notes);

        // An empty Enter: no new message is shown as sent.
        tab.terminal->write("\r");
        tab.last_input_ms = r + 3 * kMinute;
        // Shrinks the terminal by 3 rows and 10 columns, the resize that makes the agent draw
        // again.
        if (c.resized) tab.terminal->resize(std::uint16_t(tab.terminal->rows - 3), std::uint16_t(tab.terminal->cols - 10), 0, 0);
        // Drawn again from the top, three lines of what came before now above it.
        draw("\x1b[H\x1b[Kearlier 1\r\n\x1b[Kearlier 2\r\n\x1b[Kearlier 3\r\n" + conversation + "\u276f \x1b[J");
        app::watch_usage_limit(tab, r + 4 * kMinute, notes);
        // Only without a resize is the lower message a new limit, reported for tomorrow's 16:44.
        app::watch_usage_limit(tab, r + 24 * 60 * kMinute, notes);
        EXPECT_EQ(notes, c.notes);
    }
}

// Every note of one limit names the tab as the first did: a codex tab's shown title comes from its
// terminal's title, which is gone while codex starts again after the reset.
TEST_F(UsageLimitWatch, EveryNoteOfALimitNamesTheTabAsTheFirstDid) {
    const std::uint64_t r = reset_moment();
    app::Tab tab;
    // A codex tab: its shown name comes from the terminal's title, not from `title`.
    tab.kind = app::TabKind::Codex;
    tab.title = "r8r";
    // The OSC 0 sequence, ended by BEL, sets the terminal title that the first note uses.
    tab.terminal = term::Terminal::demo("\x1b]0;hitlimit plain | proj\a" + codex(""));
    std::vector<std::string> notes;
    app::watch_usage_limit(tab, r - 10 * kMinute, notes);
    ASSERT_EQ(notes.size(), 1u);
    // A new terminal with no title and a question waiting for confirmation. The second note still
    // names the tab as the first one did, and it types nothing.
    tab.terminal = term::Terminal::demo(codex("") + "\r\n\r\n  Allow the command? Press enter to confirm or esc to cancel");
    app::watch_usage_limit(tab, r + kMinute, notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"hitlimit plain | proj hit its usage limit. It will continue at 16:44.",
                                               "The usage limit of hitlimit plain | proj has reset. It waits for your answer."}));
}
