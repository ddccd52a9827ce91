/*
 * Reads wall-clock time as milliseconds; 1.5 s past the epoch gives 1500.
 */
#include "term/clock.h"

#include <ctime>

namespace term {

uint64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec < 0) return 0;
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

}  // namespace term
