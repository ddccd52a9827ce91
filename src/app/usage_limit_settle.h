#pragma once
// What a kept usage limit comes to, shared by the screen's watch, the typed continue and the
// watch of the agent's answers: kept, dealt with, the agent continuing, or left to the user.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Tab;

// A limit without a readable reset resets this long after it came.
inline constexpr std::uint64_t kLimitFallbackMs = 3'600'000;
// "continue" is typed this long after the reset.
inline constexpr std::uint64_t kContinueAfterMs = 60'000;
// An agent's own continue comes about a minute after the reset it shows to the minute: without
// any work by two minutes past, it did not happen.
inline constexpr std::uint64_t kOwnContinueDueMs = 120'000;
// A limit's message missed this long, over two looks, is gone from its conversation (one look may
// fall between a repaint's clear and its drawing).
inline constexpr std::uint64_t kMissedForMs = 2'000;
// The agents show resets to the minute.
inline constexpr std::uint64_t kMinuteMs = 60'000;

// A new limit is kept, resetting at `reset`; it came at `came_on_clock` on the terminals' clock.
// Told in `notes`.
void keep_new_limit(Tab& tab, std::uint64_t reset, std::uint64_t came_on_clock, std::uint64_t now,
                    std::vector<std::string>& notes);
// The reset a limit's reset phrase names. A time of day is read against when the limit came, not
// when it happened to be looked at: one reached after it came is today's, and so is the minute it
// came in (the agent shows the reset to the minute). One in answer to something sent comes after
// the kept one: the kept reset's time of day already reached when it came is tomorrow's, and a date
// already past (or none) is an hour from now, as continuing it at once would only bring it again.
std::uint64_t reset_of(const Tab& tab, std::string_view phrase, std::uint64_t came, std::uint64_t now);
// Enter pressed since the kept limit came. One pressed in a program the agent opened is none
// (term::Terminal::last_turn).
bool turn_since(const Tab& tab);
// When the agent's own output (not the echo of the user's keys, nor what a program it opened
// draws) has stopped long enough: its screen is read only then. What scrolls past while it works
// (a limit quoted in a grep or a test's log) is none of its own limit, which is the last thing
// it draws.
std::uint64_t quiet_from(const Tab& tab);
// The agent showed it continues by itself after the reset, and may still: nothing is typed.
bool own_continue_pending(const Tab& tab, std::uint64_t now);
// The kept limit's continue, once due, as far as the agent's `screen` lets it: left to the agent
// that continues by itself, to the user when it asks something or holds their text, else
// "continue" typed. True when left to the user.
bool continue_when_free(Tab& tab, std::uint64_t now, const std::string& screen, std::vector<std::string>& notes);
// "continue" typed into the agent's input, which shows nothing typed (typed_continue.cpp): line
// breaks it holds with nothing before them are taken back first.
void type_continue(Tab& tab, std::uint64_t now);

// This reset is dealt with: continued, or left to the user.
void settle(Tab& tab);
// The tab as the notes of its limit name it: as the first of them did, whatever its title shows later
// (an agent's terminal title is gone while it starts again).
std::string limit_name(const Tab& tab);
// The note that the agent goes on after its limit.
std::string continuing(const Tab& tab);
// Output the agent goes on with after the typed continue is its work on it: an Enter went for it,
// and the answers to the keys that sent it have had their time.
bool typed_continue_worked_on(const Tab& tab, std::uint64_t now);
// Left to the user with `why`: the tab shows Your move until they type or the agent works. True.
bool leave_to_user(Tab& tab, std::uint64_t now, std::vector<std::string>& notes, const char* why);

}  // namespace app
