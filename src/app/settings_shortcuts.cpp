/*
 * Builds the fixed table of application shortcuts once and draws it as the Shortcuts page. Each
 * entry turns a gui::Shortcut from the keys functions into key-cap strings. For families of keys,
 * the last cap is replaced by a range or pair label. The page walks the table in order and starts
 * a section whenever the group name changes. Each entry's caps are drawn as small outlined boxes
 * in the row's control column, placed from the right edge leftward.
 */
#include "app/settings_shortcuts.h"

#include <imgui.h>

#include "app/settings_layout.h"
#include "app/settings_widgets.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"

namespace app {

namespace {

// A shortcut's caps with its last key shown as a range ("1…9") or a pair ("] [").
std::vector<std::string> with_last(const gui::Shortcut& s, std::string last) {
    std::vector<std::string> caps = key_caps(s);
    // The first shortcut of a family stands for the whole family, so its last cap, the key that
    // varies, gives way to the label.
    caps.back() = std::move(last);
    return caps;
}

void key_caps_control(RowControl& at, const theme::Theme& t, const std::vector<std::string>& caps) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // RowControl places each control to the left of the one before it, so walking the caps
    // backwards leaves them reading left to right.
    for (auto cap = caps.rbegin(); cap != caps.rend(); ++cap) {
        const float width = key_cap_width(theme::text_extent(*cap, 12.5f).x);
        // Each box is 24 points tall and centred in the row. place moves the cursor to the box's
        // top left, which the next line reads back to draw there.
        at.place(width, 24);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const gui::Rect box{p.x, p.y, p.x + width, p.y + 24};
        theme::fill_rect(dl, box, t.hover, 5);
        theme::outline_rect(dl, box, t.border_strong, 5, 1);
        theme::text(dl, theme::centre_of(box), theme::Align::Centre, *cap, 12.5f, t.text);
    }
}

}  // namespace

const std::vector<ShortcutListing>& shortcut_listing() {
    // Built on the first call and kept after that. A group's rows must stay next to each other,
    // because the page opens a new section at every change of group name.
    static const std::vector<ShortcutListing> rows = {
        {"Tabs", "New Claude tab", key_caps(keys::new_claude())},
        {"Tabs", "New terminal tab", key_caps(keys::new_shell())},
        {"Tabs", "Close tab", key_caps(keys::close_tab())},
        {"Tabs", "Fork tab (copy its conversation)", key_caps(keys::fork())},
        {"Tabs", "Rename tab", key_caps(keys::rename())},
        {"Tabs", "Switch to tab 1 to 9", with_last(keys::tab(0), "1…9")},
        {"Tabs", "Switch to project 1 to 9 (in sidebar order)", with_last(keys::project(0), "1…9")},
        {"Tabs", "Next / previous tab", with_last(keys::next_tab(), "] [")},
        {"Layout", "Grid or single tab", key_caps(keys::grid())},
        {"Layout", "Make a pane big / back", key_caps(keys::maximize())},
        {"Layout", "Show or hide the sidebar", key_caps(keys::sidebar())},
        {"Layout", "See what changed (git changes)", key_caps(keys::changes())},
        {"Layout", "Find a file by name", key_caps(keys::find_file())},
        {"Layout", "Terminal text bigger / smaller", with_last(keys::bigger(), "+ −")},
        {"Working", "Message box (Hebrew right-to-left)", key_caps(keys::message_box())},
        {"Working", "Mark everything as read", key_caps(keys::mark_read())},
        {"Working", "Mute the call", key_caps(keys::mute())},
        {"Working", "Open a project", key_caps(keys::open_project())},
        {"App", "Settings", key_caps(keys::settings())},
        {"App", "Hide Quillmesh", key_caps(keys::hide())},
        {"App", "Quit", key_caps(keys::quit())},
    };
    return rows;
}

bool settings_shortcuts(const theme::Theme& t) {
    page_title(t.text, t.text_dim, "Shortcuts", "Keys that work anywhere in Quillmesh.");
    std::string group;
    for (const ShortcutListing& row : shortcut_listing()) {
        // group starts empty, so the first row always opens a section.
        if (row.group != group) {
            group = row.group;
            section(t.text_faint, group);
        }
        // The row has no description, only its label. The control only draws, so it never reports
        // a change.
        settings_row(t, row.label, "", [&](RowControl& at) {
            key_caps_control(at, t, row.caps);
            return false;
        });
    }
    return false;
}

}  // namespace app
