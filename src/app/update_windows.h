#pragma once
// Where the last frame put the update windows' buttons, by their labels, for the windows' checks.
#include <vector>

#include "app/settings_widgets.h"

namespace app {

const std::vector<PlacedControl>& update_window_buttons();

}  // namespace app
