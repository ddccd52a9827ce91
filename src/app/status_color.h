#pragma once
// The colour that marks a tab's status wherever a dot shows it.
#include "app/tab.h"
#include "theme/theme.h"

namespace app {

gui::Color status_color(const theme::Theme& theme, TabStatus status);

}  // namespace app
