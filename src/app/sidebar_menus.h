#pragma once
// The sidebar's context menus that need nothing of the main struct. Each is the popup opened
// on its row ("tab-menu", "watch-menu") and closes itself when a row is chosen or on Escape in
// the frame's input.
#include <optional>

#include "app/sidebar_model.h"
#include "theme/theme.h"

namespace gui {
class FrameInput;
}

namespace app {

// The tab menu; the chosen action, if any.
std::optional<TabAction> tab_menu(const theme::Theme& theme, bool claude, bool agent, gui::FrameInput* input);
// The sub-agent's "Watch it" menu; true when chosen.
bool watch_menu(const theme::Theme& theme, gui::FrameInput* input);

}  // namespace app
