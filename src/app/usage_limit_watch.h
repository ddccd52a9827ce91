#pragma once
// Agents stopped at a usage limit: the limit noticed, kept until its reset, and the agent
// continued a minute after it, by typing "continue" into its own empty input line and nothing
// else. An agent that shows it continues by itself is left to do so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Tab;

// One look at a quiet agent's screen. Appends the texts of the notifications to send to `notes`.
// True when the limit has reset but a menu or a question is on screen, no input line, or text the
// user left in it: the agent waits for the user.
bool watch_usage_limit(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// "continue" was typed: Enter once it shows in the input line. Looked at on every tick until then
// (`typed_continue_pending`). True when it never showed and the agent waits for the user.
bool watch_typed_continue(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);
bool typed_continue_pending(const Tab& tab);

// The agent is working at `now_ms`: once its own output (not the echo of the user's keys) has
// lasted a while, a limit seen before is over and "continue" typed earlier has been taken. A limit
// message after that, once the old one has left the screen, is a new limit.
void usage_limit_saw_work(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// A read of the tab's screen, at work or not: whether the kept limit's message has left it.
void usage_limit_screen_read(Tab& tab, std::string_view screen);

// The tab starts a new conversation: no limit of the old one is waited for or shown any more.
void forget_usage_limit(Tab& tab);

}  // namespace app
