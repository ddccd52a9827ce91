#pragma once
// The colour and the words of a tab's status, wherever a dot or a hover text shows it.
#include <string_view>

#include "app/tab.h"
#include "theme/theme.h"

namespace app {

gui::Color status_color(const theme::Theme& theme, TabStatus status);
// "working", "your move: it is asking you something", ...
std::string_view status_word(TabStatus status);

}  // namespace app
