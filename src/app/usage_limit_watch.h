#pragma once
// Agents stopped at a usage limit: the limit noticed, kept until its reset, and the agent
// continued a minute after it, by typing "continue" into its own empty input line and nothing
// else. An agent that shows it continues by itself is left to do so. A limit is told by what it
// answers: a message below something sent to the agent after the kept limit is a new limit,
// whatever it reads; the kept one drawn again is not.
#include <cstdint>
#include <string>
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
// lasted a while in answer to something sent, or after the reset, a limit seen before is over and
// "continue" typed earlier has been taken.
void usage_limit_saw_work(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// The tab starts a new conversation: no limit of the old one is waited for or shown any more.
void forget_usage_limit(Tab& tab);

}  // namespace app
