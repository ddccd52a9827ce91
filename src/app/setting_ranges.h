#pragma once
// The ranges the Settings window offers for the numeric settings. The settings record is kept
// within them: a stored value outside (a hand-edited file, another machine's map) is read as the
// nearest end.
#include <cstdint>

#include "diff/palette.h"

namespace app {

inline constexpr float kUiSizeMin = 11, kUiSizeMax = 17;  // interface text size, points
inline constexpr float kTermSizeMin = 9, kTermSizeMax = 24;  // the terminals' text size, points
inline constexpr float kVoiceSpeedMin = 0.25f, kVoiceSpeedMax = 1.5f;  // a call's speaking speed
inline constexpr std::uint32_t kCallMinutesMin = 1, kCallMinutesMax = 60;  // the longest call
inline constexpr std::uint8_t kDiffPaletteFirst = 0;
inline constexpr std::uint8_t kDiffPaletteLast = diff::kPaletteCount - 1;  // the changes window's swatches

}  // namespace app
