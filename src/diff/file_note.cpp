/*
 * Picks the sentence the changes window shows instead of a file's rows. Binary and too-large files
 * come first, then no note when rows exist, then a sentence chosen by the status letter, with any
 * mode change spelled out.
 */
#include "diff/file_note.h"

namespace diff {

namespace {

// Only 100755 counts as runnable; any other mode, including an empty one, reads as not runnable.
bool executable(const std::string& mode) { return mode == "100755"; }

// "…, from 100644 to 100755: it can now be run as a program."
std::string mode_change(const FileDiff& file) {
    std::string text = "from " + file.old_mode + " to " + file.new_mode;
    if (!executable(file.old_mode) && executable(file.new_mode)) text += ": it can now be run as a program";
    if (executable(file.old_mode) && !executable(file.new_mode)) text += ": it can no longer be run as a program";
    return text + ".";
}

}  // namespace

std::optional<std::string> file_note(const FileDiff& file) {
    if (file.binary) return "A binary file (an image or similar) changed. It can't be shown as lines.";
    if (file.too_large) return "This file changed too much to show here. Open it in your editor.";
    if (!file.rows.empty()) return std::nullopt;
    // Both modes must be known and must differ, so a side that mode_of left empty never reports a
    // change.
    const bool mode_changed = !file.old_mode.empty() && !file.new_mode.empty() && file.old_mode != file.new_mode;
    switch (file.status) {
        case '?':
            if (file.unreadable) return "A new file that is not a plain file, or can't be read: there are no lines to show.";
            return "A new, empty file.";
        case 'A':
            return "A new, empty file.";
        case 'D':
            return "An empty file was deleted.";
        case 'R':
            if (mode_changed) return "Renamed or moved, with no change inside. Its mode changed " + mode_change(file);
            return "Renamed or moved, with no change inside.";
        default:
            // Example: old 100644 and new 100755 give "Only the file's mode changed, from 100644
            // to 100755: it can now be run as a program."
            if (mode_changed) return "Only the file's mode changed, " + mode_change(file);
            return "git reports a change to this file with no lines to show.";
    }
}

}  // namespace diff
