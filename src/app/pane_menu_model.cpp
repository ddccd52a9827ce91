/*
 * Builds a pane's context menu and its new-tab submenu as plain data from MenuFacts, leaving
 * drawing and handling to the caller. Entries come out in display order, with separators as
 * entries of their own.
 */
#include "app/pane_menu_model.h"

#include <GLFW/glfw3.h>

#include "gui/shortcut.h"
#include "platform/reveal.h"

namespace app {

namespace {

using gui::Shortcut;

std::string keys(const Shortcut& s) { return gui::shortcut_label(s); }

// A click with the command key held opens a link in the terminal.
std::string link_click() { return "Super+click"; }

// Empty glyph and label; the caller checks the choice before drawing anything.
MenuEntry separator() { return {MenuChoice::Separator, "", "", std::nullopt}; }

}  // namespace

std::vector<MenuEntry> context_menu_entries(const MenuFacts& f) {
    std::vector<MenuEntry> out;
    out.push_back({MenuChoice::AddPane, "+", "Add pane", std::nullopt});
    out.push_back(separator());
    // Copy stays listed but is disabled without a selection.
    out.push_back({MenuChoice::Copy, "⧉", "Copy", keys(Shortcut::key('c')), f.has_selection});
    out.push_back({MenuChoice::Paste, "⎘", "Paste", keys(Shortcut::key('v'))});
    // Exactly one read-aloud row: stop while reading, else the selection if there is one, else
    // Claude's reply, disabled on other tabs.
    if (f.reading_aloud)
        out.push_back({MenuChoice::StopReading, "■", "Stop reading", std::nullopt});
    else if (f.has_selection)
        out.push_back({MenuChoice::ReadSelection, "▷", "Read selection aloud", std::nullopt});
    else
        out.push_back({MenuChoice::ReadReply, "▷", "Read Claude's reply aloud", std::nullopt, f.claude});
    out.push_back(separator());
    out.push_back({MenuChoice::Rename, "✎", "Rename", keys(Shortcut::named(GLFW_KEY_F2))});
    if (f.claude) {
        out.push_back({MenuChoice::Fork, "⑂", "Fork", keys(Shortcut::key('d'))});
        out.push_back({MenuChoice::ChatView, "≡", "Chat View", std::nullopt});
    }
    out.push_back({MenuChoice::OpenProject, "{ }", "Open project in " + f.editor, std::nullopt});
    // Link rows only when the last secondary click hit a link: a URL gets browser and copy;
    // anything else gets editor, reveal and copy path.
    if (f.link) {
        out.push_back(separator());
        if (std::holds_alternative<links::Url>(*f.link)) {
            out.push_back({MenuChoice::OpenLink, "↗", "Open in Browser", link_click()});
            out.push_back({MenuChoice::CopyLink, "⧉", "Copy Link", std::nullopt});
        } else {
            std::string what = f.link_is_folder ? "folder" : "file";
            out.push_back({MenuChoice::OpenLink, "{ }", "Open " + what + " in " + f.editor, link_click()});
            out.push_back(
                {MenuChoice::Reveal, "▤", "Reveal in " + std::string(platform::kFileManagerName), std::nullopt});
            out.push_back({MenuChoice::CopyLink, "⧉", "Copy Path", std::nullopt});
        }
    }
    out.push_back(separator());
    // Last in the list, and the only entry marked danger.
    out.push_back({MenuChoice::CloseTab, "✕", "Close tab", keys(Shortcut::key('w')), true, true});
    return out;
}

// One key for all three: plain 't' for Claude, with option for Codex, with shift for a shell.
std::vector<NewTabEntry> new_tab_entries() {
    return {{"✳", "Claude tab", keys(Shortcut::key('t')), TabKind::Claude},
            {"◎", "Codex tab (OpenAI)", keys(Shortcut::key('t').with_option()), TabKind::Codex},
            {"›_", "Terminal tab", keys(Shortcut::key('t').with_shift()), TabKind::Shell}};
}

}  // namespace app
