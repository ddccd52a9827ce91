#pragma once
// When a terminal's output counts as its program being at work.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "term/text_digest.h"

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
// they wait for their model. The text is compared by its digest (TextDigest), so that the screen
// can give it without making the text.
class Activity {
public:
    // The screen's text after output arrived; true when it changed.
    bool seen(std::string_view text, uint64_t now_ms) {
        return seen(TextDigest::of(text), now_ms, [&] { return std::string(text); });
    }
    // The same by the text's digest; `text()` gives the text itself and is called only while a
    // resize is being redrawn.
    template <class Text>
    bool seen(uint64_t digest, uint64_t now_ms, Text&& text) {
        if (digest == shown_) return false;
        if (now_ms < redraw_until_ms_) {
            const std::string shown = text();
            return changed(digest, now_ms, &shown);
        }
        return changed(digest, now_ms, nullptr);
    }
    // The screen's text (with recent scrollback) just before it takes a new size.
    void resizing(std::string_view text, uint64_t now_ms);

    uint64_t last_work_ms() const { return last_work_ms_; }  // 0: none yet
    void set_last_work_ms(uint64_t ms) { last_work_ms_ = ms; }

private:
    // `text`: the text of `digest`, given while a resize is being redrawn.
    bool changed(uint64_t digest, uint64_t now_ms, const std::string* text);

    uint64_t shown_ = TextDigest().value();  // the empty text
    uint64_t before_ = 0;                    // the text shown before the last change
    bool has_before_ = false;
    uint64_t last_work_ms_ = 0;
    uint64_t redraw_until_ms_ = 0;
    std::unordered_set<std::string> known_words_;  // shown before the resize being redrawn
};

}  // namespace term
