#pragma once
// When a terminal's output only answers the user's typing.
#include <cstdint>
#include <utility>

#include "term/activity.h"

namespace term {

// Output this soon after a key that sends nothing (not Enter) answers it: the echo, the input box
// drawn again, a hint or a menu the key brought up.
inline constexpr uint64_t kAnswerMs = 3000;
// After a line break in its input claude shows a hint in its footer for about five seconds, and
// takes it away with nothing typed: that answers the key too.
inline constexpr uint64_t kLineBreakAnswerMs = 8000;

// Output that answers the user's keys is no work of the program's. It keeps a stretch of work
// going (the program works on while the user writes the next message) but starts none. After
// Enter the program's output is work at once, and its first output is its start, whatever was
// typed before it.
class TypingAnswers {
public:
    // Keys, text or a paste went to the program without Enter; output for `answer_ms` after them
    // may answer them.
    void typed(uint64_t now_ms, uint64_t answer_ms = kAnswerMs) {
        if (now_ms + answer_ms > until_ms_) until_ms_ = now_ms + answer_ms;
    }
    // Enter went to the program.
    void sent() { until_ms_ = 0; }
    // Output came: `activity` judges it as Activity::seen does, and what only answers keys is
    // taken back from its work. True when the screen's text changed.
    template <class Text>
    bool seen(Activity& activity, uint64_t digest, uint64_t now_ms, Text&& text) {
        const uint64_t worked = activity.last_work_ms();
        if (!activity.seen(digest, now_ms, std::forward<Text>(text))) return false;
        if (activity.last_work_ms() != worked) {
            if (worked == 0 || now_ms >= until_ms_)
                own_ms_ = activity.last_work_ms();
            else if (!work(worked, now_ms))
                activity.set_last_work_ms(worked);
        }
        return true;
    }
    // The program's own last work: output that only kept a stretch going while keys were typed
    // is left out, so a short answer followed at once by a long draft stays a short stretch.
    uint64_t own_work_ms() const { return own_ms_; }
    void set_own_work_ms(uint64_t ms) { own_ms_ = ms; }

private:
    // Whether output at `now_ms` that Activity took for work is the program's, its last work
    // before it being at `last_work_ms` (0: none yet).
    bool work(uint64_t last_work_ms, uint64_t now_ms) const;

    uint64_t until_ms_ = 0;  // output before then answers what was typed
    uint64_t own_ms_ = 0;
};

}  // namespace term
