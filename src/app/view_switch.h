#pragma once
// The Tabs / Grid / Board control of the top bar.
#include <cstdint>

#include "app/project.h"
#include "theme/theme.h"

namespace app {

enum class ViewMode : std::uint8_t { Tabs = 0, Grid = 1, Board = 2 };

// Board when the project's board view is on, else Grid when its grid is on, else Tabs.
ViewMode view_mode_of(const Project& project);

// The control's size: three segments, each its label at 12.5 plus 40, and 2 px of frame around.
float view_switch_width();
inline constexpr float kViewSwitchHeight = 26.0f;

struct ViewSwitchClick {
    bool clicked = false;
    ViewMode mode = ViewMode::Tabs;
};

// Draws the control at the cursor. Reports a click on a segment other than the current one.
ViewSwitchClick view_switch(const theme::Theme& theme, ViewMode current);

}  // namespace app
