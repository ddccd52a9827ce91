// Typed "continue" judged from the agent's screen after each key: still in its input line where the
// cursor is, or gone on with.
#include <gtest/gtest.h>

#include "app/tab.h"
#include "app/usage_limit_watch.h"
#include "term/terminal.h"

namespace {

constexpr std::uint64_t kSecond = 1'000;

}  // namespace

TEST(TypedContinueKeys, AfterEachKeyTheInputLineAndTheCursorTellWhetherTheAgentTookIt) {
    const std::string box_under = "\r\n\u2500\u2500\u2500\u2500\r\n  ? for shortcuts";
    struct Case {
        const char* what;
        std::string after_enter;  // what the agent draws once Enter went
        std::vector<std::string> typed, notes;
    } cases[] = {
        {"an Enter never answered: pressed again, twice, then left to the user",
         "",
         {"\r", "\r", "\r"},
         {"The usage limit of agent has reset. The typed continue was not sent; it is still in its input line."}},
        // Canonical input echoes the line break; the agent has read the line.
        {"a plain prompt that printed the line, nothing under it: taken",
         "\r\n",
         {"\r"},
         {"agent is continuing after its usage limit."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::Tab tab;
        tab.title = "agent";
        tab.custom_title = true;
        const std::uint64_t t = 1'000'000;
        tab.terminal = term::Terminal::demo("\u203a continue" + box_under + "\x1b[2A\r\x1b[10C");
        tab.limit_waiting = true;
        tab.limit_reset_ms = t - 2 * 60 * kSecond;
        tab.continue_typed_ms = t;
        std::vector<std::string> typed, notes;
        tab.terminal->set_input_observer([&](std::string_view bytes) { typed.emplace_back(bytes); });
        for (std::uint64_t at = t + kSecond; app::typed_continue_pending(tab) && at < t + 60 * kSecond; at += kSecond) {
            const size_t pressed = typed.size();
            app::watch_typed_continue(tab, at, notes);
            if (typed.size() > pressed && !c.after_enter.empty()) {
                auto screen = tab.terminal->lock_screen();
                screen->feed("\x1b[J" + c.after_enter);
            }
        }
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(notes, c.notes);
        EXPECT_FALSE(tab.limit_waiting);
    }
}
