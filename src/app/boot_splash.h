#pragma once
// When the retro skin's boot splash starts, and when it ends.
#include "theme/active_theme.h"

namespace app {

// Right after a theme application: the splash starts when the new theme is retro with the boot
// on, on the first application (not in screenshot mode unless QUILLMESH_DOORS_BOOT is set) or
// when another theme was applied before; a size change alone starts nothing.
bool starts_boot_splash(theme::ThemeChange change, bool retro, bool doors_boot, bool screenshot, bool boot_env);

// It runs at least 0.4 s and at most 3.2 s; in between a press ends it.
bool boot_splash_over(double seconds, bool pressed);

}  // namespace app
