#pragma once
// A path typed by hand where the desktop's file dialog could not be shown: the reason, a field
// and its "Use" and "Cancel" buttons. The Sync page shows it in place; opening a project and
// picking an icon show it in a small dialog.
#include <optional>
#include <string>
#include <string_view>

#include "theme/theme.h"

namespace app {

struct TypedPath {
    enum class Wants { Folder, File };
    Wants wants = Wants::Folder;
    std::string text;
    std::string message;  // why it is typed, or what is wrong with the text
    // The field takes the keyboard as it appears, wherever it is shown, and back after a wrong
    // path, its text then selected so that the next keys replace it: asked for in one frame,
    // taken in the next.
    enum class Refocus { None, Ask, Take };
    Refocus refocus = Refocus::Ask;
    bool select = false;
};

// The field that takes over after the dialog failed (`failure` says how), starting with `text`.
TypedPath typed_path_after(const std::string& failure, TypedPath::Wants wants, std::string text = {});

// Reads the typed text: "~" for the home folder, else a full path, of a folder or file that is
// there. Returns the path, or none with the message saying what is wrong.
std::optional<std::string> check_typed_path(TypedPath& typed);

struct TypedAnswer {
    std::optional<std::string> path;  // a usable path was given
    bool cancelled = false;
    bool wants_frame = false;  // the field takes the keyboard back in the next frames
};

// Draws the message, the field and the buttons; their places are named under `row` for tests.
TypedAnswer typed_path_field(TypedPath& typed, const theme::Theme& t, std::string_view row, const char* hint);

}  // namespace app
