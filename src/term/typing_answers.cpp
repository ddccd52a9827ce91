#include "term/typing_answers.h"

namespace term {

bool TypingAnswers::work(uint64_t last_work_ms, uint64_t now_ms) const {
    if (last_work_ms == 0 || now_ms >= until_ms_) return true;
    // Work stamped in the future (a clock set back) counts as just now.
    return last_work_ms > now_ms || now_ms - last_work_ms < kWorkingWindowMs;
}

}  // namespace term
