#include "app/project.h"
#include "app/save_file.h"
#include "app/start_size.h"
#include "targets.h"
#include "term/grid.h"
#include "term/terminal.h"

namespace fuzz {

void state_file(std::string_view data) {
    auto file = app::read_state(data);
    if (!file) return;
    // What the program writes back must read as the same state.
    auto again = app::read_state(app::write_state(*file));
    if (!again || !(*again == *file)) __builtin_trap();

    // Every tab's terminal starts on the grid of its pane, as the start-up works it out for a window
    // of a usual size: whatever the file says, a grid the program can make.
    const float text = file->settings.term_size;
    const app::PaneRoom room = app::opening_room(*file, 1600, 1000, term::Terminal::cell_of(0.6f * text, text));
    for (const app::ProjectSave& saved : file->projects) {
        const app::Project project = app::Project::from_save(saved);
        for (std::size_t k = 0; k < project.tabs.size(); ++k) {
            const term::GridSize size = app::pane_grid(project, k, false, room);
            term::Grid grid(size.rows, size.cols);
        }
    }
}

}  // namespace fuzz
