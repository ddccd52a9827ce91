#pragma once
// The caret blinks 0.375 s on and 0.25 s off, counted from when the box first drew it.
namespace compose {

bool caret_on(double since, double now);
// Seconds until the caret next turns on or off: the frame to ask for, and no other.
double until_caret_toggles(double since, double now);

// The caret blinks for this long after the box got the focus or a key, then stays on, so that a
// window nobody types into draws nothing.
inline constexpr double kCaretBlinkSeconds = 10;

}  // namespace compose
