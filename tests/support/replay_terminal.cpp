/*
 * Starts the replay agent on a recording inside a terminal, and walks the recording's size records
 * so a test can keep the play in step. For each record, follow_sizes waits until the terminal
 * title reads "resize ROWS COLS", then applies that size and writes a newline.
 */
#include "support/replay_terminal.h"

#include <gtest/gtest.h>

#include "process/shell_quote.h"
#include "support/eventually.h"
#include "support/recordings.h"

namespace testing_support {

std::unique_ptr<term::Terminal> spawn_replay(const std::string& recording, const std::string& cwd, int speed,
                                             const std::string& name) {
    // Each argument is shell-quoted, so a recording path or a name with spaces stays one argument.
    std::string command = app::shell_quote(QUILLMESH_REPLAY_AGENT) + " " +
                          app::shell_quote(recording_path(recording).string()) + " " + std::to_string(speed);
    if (!name.empty()) command += " " + app::shell_quote(name);
    auto terminal = term::Terminal::spawn(command, cwd, {});
    terminal->judge_line_breaks();  // the recordings are all of agents
    return terminal;
}

void follow_sizes(term::Terminal& terminal, const std::string& recording,
                  const std::function<void(std::uint64_t)>& at_size) {
    for (const auto& r : read_recording(recording)) {
        if (r.kind != Recorded::Kind::Size && r.kind != Recorded::Kind::Resize) continue;
        std::string title = "resize " + std::to_string(r.rows) + " " + std::to_string(r.cols);
        EXPECT_TRUE(eventually([&] { return terminal.title() == title; }))
            << title << " at " << r.ms << ", title " << terminal.title().value_or("none");
        if (at_size) at_size(r.ms);
        // The pixel size counts 8×16 pixels per cell: 24 rows by 80 columns gives 640×384. The
        // resize comes before the newline, so the new size is already in place when the newline is
        // written.
        terminal.resize(r.rows, r.cols, r.cols * 8, r.rows * 16);
        terminal.write("\n");
    }
}

}  // namespace testing_support
