#pragma once
// Which of a tab's two widgets holds the keyboard: its terminal ("term" + id) or its message box
// ("compose" + id).
#include <cstdint>

namespace app {

// Called for the focused tab every frame (by its pane). When no widget holds the keys, or a tab's
// terminal or message box does, the keys go to this tab's message box when `compose` is set, else
// to its terminal. A text field of a dialog, the palette or the finder keeps them.
void keep_tab_focus(std::uint64_t tab, bool compose);

}  // namespace app
