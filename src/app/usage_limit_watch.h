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

// Whether to look at the tab's screen now: the agent's own output has stopped (its echo of the
// user's keys aside), and it changed since the last look and a second has passed since that one
// (a draft being typed is read once a second), a step of the kept limit fell due since, or
// `periodic` asks.
bool usage_limit_look_now(const Tab& tab, std::uint64_t now_ms, bool periodic);
// When the next look is due with nothing more drawn; 0: none after `now_ms`.
std::uint64_t usage_limit_next_look(const Tab& tab, std::uint64_t now_ms);
// A look that was due and not taken (the agent is not in its terminal's foreground): the next
// waits as after one.
void usage_limit_passed(Tab& tab, std::uint64_t now_ms);

// A program the agent opened (an editor) holds its terminal (noted on the tab). Nothing is looked
// at, settled or typed then, and none of what it draws is the agent's.
bool usage_limit_held(Tab& tab, std::uint64_t now_ms);

// The continue fell due while a program the agent opened holds its terminal: told once. The
// continue follows once the program is gone. False.
bool usage_limit_due_while_held(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// One look at the agent's screen (not while usage_limit_held). Appends the texts of the
// notifications to send to `notes`. Nothing is read while the agent's own output goes on. True when the limit has reset but a menu or a
// question is on screen, no input line, or text the user left in it: the agent waits for the user.
bool watch_usage_limit(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// "continue" was typed (typed_continue.cpp): Enter once it shows in the input line and the input
// has settled, counted once the agent took it. Looked at on every tick until then
// (`typed_continue_pending`). True when it is left to the user.
bool watch_typed_continue(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);
bool typed_continue_pending(const Tab& tab);
// Keys of the typed continue may still go: not once the agent's conversation file has been left
// to tell whether it arrived.
bool continue_keys_pending(const Tab& tab);

// The agent is working at `now_ms`: once its own output (not the echo of the user's keys) has
// lasted a while in answer to something sent, or after the reset, a limit seen before is over and
// "continue" typed earlier has been taken.
void usage_limit_saw_work(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// Where the tab's conversation file records the agent's answers, its limits are read there and
// not from its screen: a quote of one or a footer redrawn is none, a resize or a program on top
// changes nothing (answered_limit.cpp).
bool answers_recorded(const Tab& tab);
// What the file says of the kept limit: a new one kept and told, one answered over, a typed
// continue that arrived. Nothing is typed.
void read_answered_limit(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);
// The continue of a limit read from the file is due: nothing went to the agent since.
bool answered_continue_due(const Tab& tab, std::uint64_t now_ms);
// When it falls due with nothing more written; 0: none after `now_ms`.
std::uint64_t answered_next_look(const Tab& tab, std::uint64_t now_ms);
// The due continue, as far as the agent's screen lets it. True when left to the user.
bool continue_answered_limit(Tab& tab, std::uint64_t now_ms, std::vector<std::string>& notes);

// The tab starts a new conversation: no limit of the old one is waited for or shown any more.
void forget_usage_limit(Tab& tab);

}  // namespace app
