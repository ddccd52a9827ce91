// The frame's changes-window step: the window draws with the saved palette and a new choice of
// palette is kept in the settings.
#include "app/quillmesh.h"

namespace app {

void Quillmesh::changes_window() {
    changes.palette = settings.diff_palette;
    changes.show(diff::Frame{repaint_, now(), content_, settings.open_with});
    if (changes.palette != settings.diff_palette) {
        settings.diff_palette = changes.palette;
        save();
    }
}

}  // namespace app
