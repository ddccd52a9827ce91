#pragma once
// Text typed into an agent's input, and the Enter that sends it. Codex takes an Enter that closely
// follows typed text as a line break in its input: Enter waits until the text shows and the screen
// has settled, and what it did is read from where the text stands against the cursor. Shared by the
// typed continue and the message box.
#include <cstdint>
#include <string_view>

#include "term/typing_answers.h"

namespace term {
class Terminal;
}

namespace app {

// How long typed text, or the answer to a key, may take to show (the terminal's own rule for what
// answers typing).
inline constexpr std::uint64_t kLandingMs = term::kAnswerMs;
// Measured against codex 0.177.3 with "continue" written at once: its text showed 20 to 140 ms after
// the write; Enter up to 104 ms after it showed gave a line break, 110 ms gave either, 150 ms and
// more sent it. A line of 326 characters showed 330 to 450 ms after its write, all at once; one of
// 1809 showed in part, then nothing for a second, then whole. Enter waits until the text shows and
// the screen has stood still this long after, twice that; claude takes Enter at once and loses
// only a moment.
inline constexpr std::uint64_t kSettledMs = 300;
// Typed text shows in a moment: looked for this often until it does, and until the keys that send it
// were judged.
inline constexpr std::uint64_t kLandingLookMs = 50;
// Enters for one text at most: the first and two more, after a line break taken back or an Enter
// the agent did not answer.
inline constexpr int kEnters = 3;

// Notes the terminal's screen changes (`changes_now`) at `now` against the changes as last seen and
// when they came; true once the screen has stood still kSettledMs.
bool screen_settled(std::uint64_t changes_now, std::uint64_t& changes, std::uint64_t& changed_ms, std::uint64_t now);

// Where the typed text stands against the cursor, which the agents keep in their input.
enum class AtCursor {
    Elsewhere,
    After,      // the cursor right after it: it is still in the input
    LineBreak,  // the cursor on the row under it with nothing before it there, more of the input box
                // drawn below: a line break after it in the input
};

// `typed`: the text, or its last line; a line the agent wrapped ends the row with its last part.
AtCursor typed_at_cursor(const term::Terminal& terminal, std::string_view typed);

}  // namespace app
