#pragma once
// What a pane's call strip shows, worked out from a copy of the call's shared state: its height,
// the status line, the dot and the buttons from the right.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/color.h"
#include "theme/theme.h"
#include "voice/call.h"

namespace app {

// 56 px, and 19 more for each of up to three captions; 30 more when the buttons have a row of their own.
float call_strip_height(std::size_t captions, bool buttons_below = false);

// "Connecting…", "On call · 02:05 · listening", "Writing the call summary…", "Call ended", or the
// failure shortened to 70 characters. The time counts from the call's start, never below 0.
std::string call_status_text(const voice::CallShared& call, std::uint64_t now_ms);

gui::Color call_dot_colour(const voice::CallState& state, const theme::Theme& theme);

enum class StripAct { HangUp, EndNow, ToggleMute, Interrupt, FixMicrophone };

struct StripButton {
    std::string label;
    float width = 0;
    gui::Color fill, text;
    StripAct act;
};

// In drawing order: the first ends at the strip's right edge less 8.
std::vector<StripButton> call_buttons(const voice::CallShared& call, const theme::Theme& theme);

// Whether the buttons go on a row of their own below the status: they would cover the status
// (`status_width` wide, from 26 px in) and the level meter after it.
bool call_buttons_below(float strip_width, float status_width, bool meter, const std::vector<StripButton>& buttons);

// How many characters of a caption fit a strip this wide.
std::size_t caption_chars(float strip_width);

}  // namespace app
