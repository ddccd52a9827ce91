#pragma once
// When a terminal's output counts as its program being at work.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace term {

// Output within this long of the previous work means the program is at work.
inline constexpr uint64_t kWorkingWindowMs = 1800;
// Output this soon after a resize is taken for the program's redraw at the new size.
inline constexpr uint64_t kRedrawSettleMs = 1000;

// Tells work from output that only redraws what is already shown. It sees the screen's text after
// output: text that stays the same is no work (cursor moves, colours, the same cells written again),
// nor is a change back to the text of two changes ago (a mark blinking in place). Within a moment of
// a resize only a word that was not shown before it is work: the program redraws itself at the new
// size. A spinner cycling through its glyphs stays work, as the agents show nothing else while
// they wait for their model.
class Activity {
public:
    // The screen's text after output arrived; true when it changed.
    bool seen(std::string_view text, uint64_t now_ms);
    // The screen's text (with recent scrollback) just before it takes a new size.
    void resizing(std::string_view text, uint64_t now_ms);

    uint64_t last_work_ms() const { return last_work_ms_; }  // 0: none yet
    void set_last_work_ms(uint64_t ms) { last_work_ms_ = ms; }

private:
    size_t shown_ = std::hash<std::string_view>{}("");
    size_t before_ = 0;  // the text shown before the last change
    bool has_before_ = false;
    uint64_t last_work_ms_ = 0;
    uint64_t redraw_until_ms_ = 0;
    std::unordered_set<std::string> known_words_;  // shown before the resize being redrawn
};

}  // namespace term
