// The shortcut table in the order its rows are tested.
#include <GLFW/glfw3.h>

#include <vector>

#include "app/shortcuts.h"

namespace app {

using gui::Shortcut;

namespace keys {
// Shortcuts named here are used both by the table below and by the shortcut pass, so both test the
// same combination.
Shortcut changes() { return Shortcut::key('d').with_shift(); }
Shortcut palette() { return Shortcut::key('k'); }
Shortcut new_claude() { return Shortcut::key('t'); }
Shortcut new_shell() { return Shortcut::key('t').with_shift(); }
Shortcut new_codex() { return Shortcut::key('t').with_option(); }
Shortcut close_tab() { return Shortcut::key('w'); }
Shortcut grid() { return Shortcut::key('g'); }
Shortcut sidebar() { return Shortcut::key('b'); }
}  // namespace keys

namespace {

// The key combination, whether it must match exactly, and a pointer to the ShortcutKeys flag it
// sets.
struct Row {
    Shortcut keys;
    bool exact;
    bool ShortcutKeys::*flag;
};

const std::vector<Row>& flag_rows() {
    // Built once on first use. Rows are tested in this order and each takes the presses it
    // matches, so a combination such as shift-E is listed before the plain key it shares.
    static const std::vector<Row> rows = {
        {Shortcut::key('d'), false, &ShortcutKeys::fork},
        {Shortcut::named(GLFW_KEY_F2), false, &ShortcutKeys::rename},
        {Shortcut::key('2').with_shift(), true, &ShortcutKeys::maximize},
        {Shortcut::named(GLFW_KEY_ESCAPE).with_shift(), false, &ShortcutKeys::mark_read},
        {keys::new_codex(), false, &ShortcutKeys::new_codex},
        {keys::new_shell(), false, &ShortcutKeys::new_shell},
        {keys::new_claude(), false, &ShortcutKeys::new_claude},
        {keys::close_tab(), false, &ShortcutKeys::close},
        {keys::grid(), false, &ShortcutKeys::grid},
        {Shortcut::key('o'), false, &ShortcutKeys::open_project},
        {Shortcut::key('p'), false, &ShortcutKeys::find_file},
        {Shortcut::key(','), false, &ShortcutKeys::settings},
        {Shortcut::key('m'), false, &ShortcutKeys::mute},
        {Shortcut::key('e').with_shift(), true, &ShortcutKeys::explorer},
        {Shortcut::key('e'), false, &ShortcutKeys::message_box},
        {keys::sidebar(), false, &ShortcutKeys::sidebar},
        {Shortcut::key('q'), false, &ShortcutKeys::quit},
        {Shortcut::key('h'), false, &ShortcutKeys::hide},
    };
    return rows;
}

}  // namespace

// Takes every press of the shortcut in this frame, so several presses give one true and none is
// left over for later tests.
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
    // take_every comes before `||`, so presses of '+' are always taken even when '=' already
    // matched.
    bigger = take_every(input, Shortcut::key('+'), false) || bigger;
    if (bigger) k.text_size = +1;
    // Tested after the bigger keys, so if both are pressed in one frame the text gets smaller.
    if (take_every(input, Shortcut::key('-'), false)) k.text_size = -1;

    if (take_every(input, Shortcut::key(']').with_shift(), true)) k.tab_step = +1;
    if (take_every(input, Shortcut::key('[').with_shift(), true)) k.tab_step = -1;

    for (char digit = '1'; digit <= '9'; ++digit) {
        // Digits map to zero-based positions: '3' gives 2.
        std::size_t position = std::size_t(digit - '1');
        if (take_every(input, Shortcut::key(digit), false)) k.tab_position = position;
        // Control with a digit chooses a project; when several digits are pressed, the highest one
        // wins because it is tested last.
        if (take_every(input, Shortcut::key(digit, false).with_control(), false)) k.project_position = position;
    }
    return k;
}

}  // namespace app
