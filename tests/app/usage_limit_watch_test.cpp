// What the usage-limit watch does from one look at the agent's screen to the next: the agent's own
// continue left to it, "continue" typed only into an empty input line.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include "app/tab.h"
#include "app/usage_limit_watch.h"
#include "term/terminal.h"

namespace {

constexpr std::uint64_t kSecond = 1'000, kMinute = 60'000;


std::string rule() {
    std::string out;
    for (int i = 0; i < 100; ++i) out += "\u2500";
    return out;
}

// Claude's screen after "hello" hit the 5-hour limit, with `box` (its input box and what is under it).
std::string claude(const std::string& box, const std::string& transcript_end = "") {
    return "\u276f hello\r\n  \u23bf  You've hit your 5-hour limit \u00b7 resets 4:44pm (UTC)\r\n\r\n"
           "\u2237 Usage limit reached \u00b7 set to continue automatically at 4:44pm\r\n\r\n" +
           transcript_end + rule() + "\r\n" + box;
}

std::string footer(const std::string& continuing) {
    return "\u276f \r\n" + rule() + "\r\n  \u26a0 Usage limit reached \u00b7 limit resets 4:44pm\r\n    " + continuing +
           " \u00b7 esc to cancel\r\n  \u23f5\u23f5 auto mode on (shift+tab to cycle)";
}

std::string input_box(const std::string& typed) {
    return "\u276f " + typed + "\r\n" + rule() + "\r\n  \u23f5\u23f5 auto mode on (shift+tab to cycle)";
}

const std::string kCancelled = "\u2237 Automatic continue cancelled \u00b7 /rate-limit-options to wait again\r\n\r\n";

std::string codex(const std::string& line) {
    return "\u203a hello\r\n\r\n\u25a0 You\u2019ve hit your usage limit. Try again at 4:44 PM.\r\n\r\n\u203a " + line +
           "\r\n\r\n  gpt-6 \u00b7 ~/proj";
}

struct UsageLimitWatch : ::testing::Test {
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

// 16:44 UTC on a day of 2030.
std::uint64_t reset_moment() {
    std::tm t{};
    t.tm_year = 130;
    t.tm_mon = 5;
    t.tm_mday = 10;
    t.tm_hour = 16;
    t.tm_min = 44;
    return std::uint64_t(timegm(&t)) * 1000;
}

}  // namespace

TEST_F(UsageLimitWatch, TheAgentsOwnContinueIsLeftToItAndTheUsersTextIsNeverAddedTo) {
    const std::uint64_t r = reset_moment();
    enum class What { Look, Work, Keys };
    struct Step {
        std::uint64_t at;
        What what = What::Look;
        std::string screen = {};
    };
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab;
        tab.title = "agent";
        tab.custom_title = true;
        std::vector<std::string> typed, notes;
        for (const Step& step : c.steps) {
            if (!step.screen.empty()) {
                tab.terminal = term::Terminal::demo(step.screen);
                tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(bytes); });
            }
            if (step.what == What::Keys) tab.last_input_ms = step.at;
            if (step.what == What::Work) {
                tab.work_started_ms = step.at;
                app::usage_limit_saw_work(tab, step.at, notes);
            }
            if (step.what == What::Look && !app::typed_continue_pending(tab)) app::watch_usage_limit(tab, step.at, notes);
        }
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(tab.asking, c.notes.back() == unsent);
    }
}

TEST_F(UsageLimitWatch, AfterWorkPastTheLimitOnlyAMessageThatLeftTheScreenAndCameAgainIsNew) {
    const std::uint64_t r = reset_moment(), day = 24 * 60 * kMinute;
    const std::string limited = claude(input_box("")), other = "\u276f go on\r\n  done\r\n" + input_box("");
    const std::string hit = "agent hit its usage limit. It will continue at 16:44.";
    const std::string continuing = "agent is continuing after its usage limit.";
    enum class What { Look, Work, Read };
    struct Step {
        std::uint64_t at;
        What what;
        const std::string* screen = nullptr;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> notes;
    } cases[] = {
        {"short work leaves the old message in view: nothing new",
         {{r - 10 * kMinute, What::Look, &limited},
          {r + 2 * kMinute, What::Work},
          {r + 3 * kMinute, What::Read, &limited},
          {r + day - 4 * 60 * kMinute, What::Look, &limited}},
         {hit, continuing}},
        {"it scrolled away during the work: the next one is new, though it reads the same",
         {{r - 10 * kMinute, What::Look, &limited},
          {r + 2 * kMinute, What::Work},
          {r + 3 * kMinute, What::Read, &other},
          {r + day - 4 * 60 * kMinute, What::Look, &limited}},
         {hit, continuing, hit}},
        {"gone from the screen and back without work: the same limit",
         {{r - 10 * kMinute, What::Look, &limited},
          {r - 9 * kMinute, What::Look, &other},
          {r - 8 * kMinute, What::Look, &limited}},
         {hit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab;
        tab.title = "agent";
        tab.custom_title = true;
        std::vector<std::string> notes;
        for (const Step& step : c.steps) {
            if (step.screen) tab.terminal = term::Terminal::demo(*step.screen);
            if (step.what == What::Look) app::watch_usage_limit(tab, step.at, notes);
            if (step.what == What::Read) app::usage_limit_screen_read(tab, tab.terminal->screen_text());
            if (step.what == What::Work) {
                tab.work_started_ms = step.at;
                for (std::uint64_t t = step.at; t <= step.at + 7 * kSecond; t += 100)
                    app::usage_limit_saw_work(tab, t, notes);
            }
        }
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(UsageLimitWatch, AResetAtTheEndOfTimeIsNeverDue) {
    app::Tab tab;
    tab.terminal = term::Terminal::demo(claude(input_box("")));
    std::vector<std::string> typed, notes;
    tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(bytes); });
    app::watch_usage_limit(tab, reset_moment(), notes);
    ASSERT_TRUE(tab.limit_waiting);
    tab.limit_reset_ms = std::numeric_limits<std::uint64_t>::max() - kSecond;
    app::watch_usage_limit(tab, reset_moment() + kMinute, notes);
    app::watch_usage_limit(tab, reset_moment() + 60 * kMinute, notes);
    EXPECT_TRUE(typed.empty());
    EXPECT_TRUE(tab.limit_waiting);
}
