/*
 * Works out the caret's blink phase from elapsed seconds: a 0.625 s cycle, on for its first 60 %.
 */
#include "compose/caret.h"

#include <cmath>

namespace compose {

namespace {
constexpr double kRate = 1.6;  // blinks per second
constexpr double kOnShare = 0.6;

double fraction(double since, double now) {
    double phase = (now - since) * kRate;
    return phase - std::floor(phase);
}
}  // namespace

bool caret_on(double since, double now) { return fraction(since, now) < kOnShare; }

double until_caret_toggles(double since, double now) {
    double f = fraction(since, now);
    // E.g. f = 0.8 is off, and (1 − 0.8) / 1.6 = 0.125 s until it turns on.
    return ((f < kOnShare ? kOnShare : 1.0) - f) / kRate;
}

}  // namespace compose
