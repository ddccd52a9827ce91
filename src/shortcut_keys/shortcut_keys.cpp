// The shortcut table in the order its rows are tested.
#include <GLFW/glfw3.h>

#include <vector>

#include "shortcut_keys/shortcut_keys.h"

namespace app {

using gui::Shortcut;

namespace keys {
// Gives each global shortcut its key and reads one frame's presses into a ShortcutKeys.
// read_shortcut_keys walks the flag table, then the text-size, tab-step and numbered keys, calling
// take_every for each. Because take_every removes every matching press from the frame's input, a
// row tested earlier can consume a press that a later, looser row would also match.
// take_all_shortcuts first drains ⇧⌘D and ⌘K and throws them away, then does the same walk.
Shortcut changes() { return Shortcut::key('d').with_shift(); }
Shortcut palette() { return Shortcut::key('k'); }
Shortcut new_claude() { return Shortcut::key('t'); }
Shortcut new_shell() { return Shortcut::key('t').with_shift(); }
Shortcut new_codex() { return Shortcut::key('t').with_option(); }
Shortcut fork() { return Shortcut::key('d'); }
Shortcut rename() { return Shortcut::named(GLFW_KEY_F2); }
Shortcut close_tab() { return Shortcut::key('w'); }
Shortcut next_tab() { return Shortcut::key(']').with_shift(); }
Shortcut previous_tab() { return Shortcut::key('[').with_shift(); }
Shortcut mark_read() { return Shortcut::named(GLFW_KEY_ESCAPE).with_shift(); }
Shortcut grid() { return Shortcut::key('g'); }
Shortcut maximize() { return Shortcut::key('2').with_shift(); }
Shortcut sidebar() { return Shortcut::key('b'); }
Shortcut explorer() { return Shortcut::key('e').with_shift(); }
Shortcut bigger() { return Shortcut::key('+'); }
Shortcut smaller() { return Shortcut::key('-'); }
Shortcut open_project() { return Shortcut::key('o'); }
Shortcut find_file() { return Shortcut::key('p'); }
Shortcut message_box() { return Shortcut::key('e'); }
Shortcut settings() { return Shortcut::key(','); }
Shortcut mute() { return Shortcut::key('m'); }
Shortcut hide() { return Shortcut::key('h'); }
Shortcut quit() { return Shortcut::key('q'); }
// Position 0 gives '1' and position 8 gives '9'.
Shortcut tab(std::size_t position) { return Shortcut::key(char32_t('1' + position)); }
Shortcut project(std::size_t position) { return Shortcut::key(char32_t('1' + position), false).with_control(); }
}  // namespace keys

namespace {

// One table entry: the shortcut, whether take_shortcut must match it exactly, and the member of
// ShortcutKeys that is set to true when a press is taken.
struct Row {
    Shortcut keys;
    bool exact;
    bool ShortcutKeys::*flag;
};

const std::vector<Row>& flag_rows() {
    // The order decides ownership. ⇧⌘2 (maximize, exact) is taken before the ⌘2 tab key can see
    // it, and ⇧⌘E (explorer) is taken before ⌘E (message box). ⌥⌘T and ⇧⌘T are taken before ⌘T.
    // fork is not exact, so a ⇧⌘D left in the input would count as fork.
    static const std::vector<Row> rows = {
        {keys::fork(), false, &ShortcutKeys::fork},
        {keys::rename(), false, &ShortcutKeys::rename},
        {keys::maximize(), true, &ShortcutKeys::maximize},
        {keys::mark_read(), false, &ShortcutKeys::mark_read},
        {keys::new_codex(), false, &ShortcutKeys::new_codex},
        {keys::new_shell(), false, &ShortcutKeys::new_shell},
        {keys::new_claude(), false, &ShortcutKeys::new_claude},
        {keys::close_tab(), false, &ShortcutKeys::close},
        {keys::grid(), false, &ShortcutKeys::grid},
        {keys::open_project(), false, &ShortcutKeys::open_project},
        {keys::find_file(), false, &ShortcutKeys::find_file},
        {keys::settings(), false, &ShortcutKeys::settings},
        {keys::mute(), false, &ShortcutKeys::mute},
        {keys::explorer(), true, &ShortcutKeys::explorer},
        {keys::message_box(), false, &ShortcutKeys::message_box},
        {keys::sidebar(), false, &ShortcutKeys::sidebar},
        {keys::quit(), false, &ShortcutKeys::quit},
        {keys::hide(), false, &ShortcutKeys::hide},
    };
    return rows;
}

}  // namespace

std::vector<std::string> key_caps(const Shortcut& s) {
    std::vector<std::string> out = gui::shortcut_caps(s);
    for (std::string& cap : out)
        if (cap == "-") cap = "−";  // the minus sign reads better on a key cap than a hyphen
    return out;
}

// Loops until no press is left, so two presses in one frame count once and none of them reaches
// later code.
bool take_every(gui::FrameInput& input, const Shortcut& shortcut, bool exact) {
    bool any = false;
    while (gui::take_shortcut(input, shortcut, exact)) any = true;
    return any;
}

ShortcutKeys read_shortcut_keys(gui::FrameInput& input) {
    ShortcutKeys k;
    for (const Row& row : flag_rows())
        if (take_every(input, row.keys, row.exact)) k.*row.flag = true;

    // Both are tested, so a layout with its own plus key and one that shifts the equals key work.
    bool bigger = take_every(input, Shortcut::key('='), false);
    // bigger sits on the right of the ||, so the second take_every always runs and drains ⌘+ even
    // after ⌘= matched.
    bigger = take_every(input, keys::bigger(), false) || bigger;
    if (bigger) k.text_size = +1;
    // Tested after bigger, so a frame with both presses gives −1. The tab step below works the
    // same way, with previous winning.
    if (take_every(input, keys::smaller(), false)) k.text_size = -1;

    if (take_every(input, keys::next_tab(), true)) k.tab_step = +1;
    if (take_every(input, keys::previous_tab(), true)) k.tab_step = -1;

    // Every position is drained. When several digits are pressed, the highest position wins.
    for (std::size_t position = 0; position < 9; ++position) {
        if (take_every(input, keys::tab(position), false)) k.tab_position = position;
        if (take_every(input, keys::project(position), false)) k.project_position = position;
    }
    return k;
}

ShortcutKeys take_all_shortcuts(gui::FrameInput& input) {
    // Both results are thrown away. This only keeps these presses from reaching the rows in
    // read_shortcut_keys.
    take_every(input, keys::changes(), true);
    take_every(input, keys::palette(), true);
    return read_shortcut_keys(input);
}

}  // namespace app
