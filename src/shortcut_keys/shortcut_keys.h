#pragma once
// The window's global shortcuts: which keys they are, and reading one frame's presses of them.
// They are read before anything is drawn, and a press they take is gone from the frame's input.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gui/input.h"
#include "gui/shortcut.h"

namespace app {

// The keys of the shortcuts that hover texts and menus name as well.
namespace keys {
gui::Shortcut changes();                      // ⇧⌘D, exact
gui::Shortcut palette();                      // ⌘K, exact
gui::Shortcut new_claude();                   // ⌘T
gui::Shortcut new_shell();                    // ⇧⌘T
gui::Shortcut new_codex();                    // ⌥⌘T
gui::Shortcut fork();                         // ⌘D
gui::Shortcut rename();                       // F2
gui::Shortcut close_tab();                    // ⌘W
gui::Shortcut next_tab();                     // ⇧⌘], exact
gui::Shortcut previous_tab();                 // ⇧⌘[, exact
gui::Shortcut mark_read();                    // ⇧Esc
gui::Shortcut grid();                         // ⌘G
gui::Shortcut maximize();                     // ⇧⌘2, exact
gui::Shortcut sidebar();                      // ⌘B
gui::Shortcut explorer();                     // ⇧⌘E, exact
gui::Shortcut bigger();                       // ⌘+ (⌘= too)
gui::Shortcut smaller();                      // ⌘-
gui::Shortcut open_project();                 // ⌘O
gui::Shortcut find_file();                    // ⌘P
gui::Shortcut message_box();                  // ⌘E
gui::Shortcut settings();                     // ⌘,
gui::Shortcut mute();                         // ⌘M
gui::Shortcut hide();                         // ⌘H
gui::Shortcut quit();                         // ⌘Q
gui::Shortcut tab(std::size_t position);      // ⌘1..⌘9 for 0..8
gui::Shortcut project(std::size_t position);  // ⌃1..⌃9 for 0..8
}  // namespace keys

// The key caps that show a shortcut ("Super", "T"), a minus sign on the minus key.
std::vector<std::string> key_caps(const gui::Shortcut& s);

// What one frame's presses asked for. Of several keys of one kind, the one tested last wins.
struct ShortcutKeys {
    bool fork = false, rename = false, maximize = false, mark_read = false;
    bool new_codex = false, new_shell = false, new_claude = false;
    bool close = false, grid = false, open_project = false, find_file = false, settings = false;
    bool mute = false, explorer = false, message_box = false, sidebar = false, quit = false, hide = false;
    int text_size = 0;                            // +1 or −1 point
    int tab_step = 0;                             // +1 next tab, −1 previous
    std::optional<std::size_t> tab_position;      // ⌘1..⌘9 as 0..8
    std::optional<std::size_t> project_position;  // ⌃1..⌃9 as 0..8

    bool operator==(const ShortcutKeys&) const = default;
};

// Takes every press of the shortcuts after ⇧⌘D and ⌘K, in their fixed order: a standard match
// lets extra Shift and Option through, so ⌥⌘T and ⇧⌘T are taken before ⌘T can see them.
ShortcutKeys read_shortcut_keys(gui::FrameInput& input);

// Takes every press of every shortcut, ⇧⌘D and ⌘K first as the frame does, and returns what the
// others asked for: keys read where none of them is to act, or only a few.
ShortcutKeys take_all_shortcuts(gui::FrameInput& input);

// Takes every press of one shortcut; true when there was one.
bool take_every(gui::FrameInput& input, const gui::Shortcut& shortcut, bool exact);

}  // namespace app
