#pragma once
// Agents stopped at a usage limit: the limit noticed, kept until its reset, and the agent
// continued a minute after it, by typing "continue" into its own input line and nothing else.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Tab;

// One look at a quiet agent's screen. Appends the texts of the notifications to send to `notes`.
// True when the limit has reset but a menu or a question is on screen, or no input line: the
// agent waits for the user's answer.
bool watch_usage_limit(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// The agent is working at `now_ms`: once that has lasted a while, a limit seen before is over and
// "continue" typed earlier has been taken.
void usage_limit_saw_work(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

}  // namespace app
