#pragma once
// Which of a tab's two widgets holds the keyboard: its terminal ("term" + id) or its message box
// ("compose" + id); and how its rename field ends when it gives the keys up.
#include <cstdint>

namespace app {

struct Tab;

// Called for the focused tab every frame (by its pane). When no widget holds the keys, or a tab's
// terminal or message box does, the keys go to this tab's message box when `compose` is set, else
// to its terminal. A text field of a dialog, the palette or the finder keeps them.
void keep_tab_focus(std::uint64_t tab, bool compose);

// How a rename ends; in every way the title shows again.
enum class RenameEnd {
    Drop,    // Escape: the title stays as it was
    Commit,  // Enter: the text becomes the title, unless it is blank
    Leave,   // the keys went elsewhere: the text is kept unless it is blank or the title unchanged
};
void end_rename(Tab& tab, RenameEnd how);

}  // namespace app
