#pragma once
// The screen's lines with the blocks they stand in. An agent's usage-limit footer carries key
// hints of its own ("esc to cancel" its automatic continue): they ask the user nothing.
#include <string>
#include <string_view>
#include <vector>

namespace limits {

struct BlockLine {
    std::string lower;         // the line trimmed and lower-cased
    bool limit_block = false;  // in a block (lines between blank lines and rules) that tells of a reached limit
};

// The last `count` non-empty lines of the screen.
std::vector<BlockLine> block_lines(std::string_view screen, size_t count);

// The screen with the agent's tips blanked: a row whose text begins, after its marks, with "Tip:"
// ("⎿  Tip: enter to queue messages while Claude works"), and the rows of its block under it, where
// a narrow terminal wraps it. A tip names keys but asks nothing.
std::string without_tips(std::string_view screen);

// A hint at the keys of a dialog: Enter takes a choice or an answer ("enter to select", "press
// enter to continue"), Esc leaves it ("esc to cancel"). Esc interrupting is a working agent's hint,
// also cut short in a narrow terminal ("esc to inter…").
bool has_key_hint(std::string_view lower);

// A line drawn across the screen: box-drawing characters only.
bool is_rule(std::string_view line);

}  // namespace limits
