#pragma once
// Readers of an agent's screen text: whether it asks the user something, the
// question with its numbered choices, and a usage-limit message with the time
// the limit resets. They keep no state; the clock and time zone come in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "limits/zone.h"

namespace limits {

struct Limit {
    enum class Kind { At, NoTime };
    Kind kind = Kind::NoTime;
    uint64_t at_ms = 0;  // when the limit resets (Kind::At), ms since the epoch

    static Limit at(uint64_t ms) { return {Kind::At, ms}; }
    static Limit no_time() { return {Kind::NoTime, 0}; }
    bool operator==(const Limit&) const = default;
};

struct Question {
    std::string text;
    std::vector<std::pair<char, std::string>> choices;  // digit and label, in screen order
    bool operator==(const Question&) const = default;
};

// The screen's lines: split at line feeds, trimmed, empty ones left out; the last `count`.
std::vector<std::string> last_lines(std::string_view screen, size_t count);
// The same with where each stands: its index among all the screen's lines, empty ones included.
struct ScreenLine {
    std::string text;
    size_t index = 0;
};
std::vector<ScreenLine> numbered_last_lines(std::string_view screen, size_t count);

// A reached usage limit on the screen, as found before its time is read.
struct LimitMessage {
    std::string reset;  // lower-case, from the reset phrase on: what `read` takes
    std::string shown;  // lower-case, the message as shown: it changes when the agent shows another one
    size_t line = 0;    // the screen line it begins on, counted as ScreenLine::index
    bool operator==(const LimitMessage&) const = default;
};

bool asks_you(std::string_view screen);
std::optional<Question> question(std::string_view screen);
// Lower-case text that tells a usage limit was reached ("limit reached", "hit your 5-hour limit");
// a warning that one is near does not.
bool tells_limit_reached(std::string_view lower);
// The agent's limit footer says it continues by itself once the limit resets, with a key to cancel
// that ("Continuing automatically at 3:03pm · esc to cancel", "Continuing shortly · esc to cancel").
bool continues_by_itself(std::string_view screen);
// A message of a limit that was reached; a warning that one is near is none.
std::optional<LimitMessage> limit_message(std::string_view screen);
std::optional<Limit> detect(std::string_view screen, uint64_t now_ms, const Zone& zone = system_zone());
// The text in the agent's own input line (after its prompt mark "❯", "›" or ">") near the bottom
// of the screen, the lines of a draft of several joined by line feeds; none when no input line
// shows there, as while a menu takes its place.
std::optional<std::string> input_line(std::string_view screen);
// What the user sent with Enter: the text after the prompt mark of the input line as it showed
// then, else the first line of what was typed before it (the screen may not show it yet); none
// for a menu's choice.
std::string sent_text(std::string_view input_row, std::string_view typed);
// The last screen line, above the input line, that shows `sent` as the agents show what the user
// sent: after a prompt mark ("❯ continue", "› hello"). Its ScreenLine::index.
std::optional<size_t> sent_line(std::string_view screen, std::string_view sent);
// When a moment is, for a notice: "at 10:33" on the day of `now_ms`, else "on Wed 16 Dec at
// 10:33" (with the year when that differs too).
std::string when(uint64_t at_ms, uint64_t now_ms, const Zone& zone = system_zone());
// `text` is lower-case and begins at the reset phrase. A zone named in brackets, e.g.
// "(europe/berlin)", is the one its clock times are read in; otherwise `zone`.
Limit read(std::string_view text, uint64_t now_ms, const Zone& zone = system_zone());
// The same for a message that showed at `shown_ms` and is read at `now_ms`: a relative time counts
// from now, a time of day or a date from when it showed (one reached after it showed is today's).
Limit read_shown(std::string_view text, uint64_t shown_ms, uint64_t now_ms, const Zone& zone = system_zone());
// `ms` after `at`; a sum past the end of time stays at its end rather than wrap to the start.
uint64_t later(uint64_t at, uint64_t ms);

}  // namespace limits
