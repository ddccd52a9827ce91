// What a pane's header and context menu offer, by the tab's state: tables of cases.
#include <gtest/gtest.h>

#include "app/pane_header_model.h"
#include "app/pane_menu_model.h"

using app::CallSide;
using app::MenuChoice;

namespace {

// One dark theme serves every header test, so the colours the phone case expects come from the
// same theme the buttons are built with.
const theme::Theme kTheme = theme::Theme::of(theme::ThemeName::Dark);

// Joins the buttons' glyphs in the order header_buttons returns them, one space between each and
// none at the ends: glyphs "a", "b", "c" give "a b c", and no buttons give "".
std::string glyphs(const std::vector<app::HeaderButton>& buttons) {
    std::string out;
    for (const auto& b : buttons) out += (out.empty() ? "" : " ") + b.glyph;
    return out;
}

// Keeps only each entry's choice, separators included, so one vector comparison checks the whole
// menu's order and its grouping.
std::vector<MenuChoice> choices(const std::vector<app::MenuEntry>& entries) {
    std::vector<MenuChoice> out;
    for (const auto& e : entries) out.push_back(e.choice);
    return out;
}

// Returns the first entry with choice c, or nullptr when the menu has none; the tests dereference
// the result at once, so the asked-for choice must be in the menu.
const app::MenuEntry* entry(const std::vector<app::MenuEntry>& entries, MenuChoice c) {
    for (const auto& e : entries)
        if (e.choice == c) return &e;
    return nullptr;
}

}  // namespace

// The cases show how each flag changes the row. A grid adds ✕ and a size button at the right edge:
// ⤢, or ⤡ when maximized. Claude adds ⑂ and ≡. Chat view turns ≡ into ▣. The ↻, א, ✎ and 📞 buttons
// appear in every case.
TEST(PaneHeader, ButtonsByPaneAndTabKind) {
    struct Case {
        const char* what;
        app::HeaderState state;
        std::string want;  // from the right edge
    } cases[] = {
        {"single Claude pane", {.claude = true}, "⑂ ↻ ≡ א ✎ 📞"},
        {"Claude pane in a grid", {.multi_pane = true, .claude = true}, "✕ ⤢ ⑂ ↻ ≡ א ✎ 📞"},
        {"the big pane", {.multi_pane = true, .maximized = true, .claude = true}, "✕ ⤡ ⑂ ↻ ≡ א ✎ 📞"},
        {"chat view", {.claude = true, .chat_view = true}, "⑂ ↻ ▣ א ✎ 📞"},
        {"Shell or Codex tab", {}, "↻ א ✎ 📞"},
        {"Codex tab in a grid", {.multi_pane = true}, "✕ ⤢ ↻ א ✎ 📞"},
    };
    for (const auto& c : cases) EXPECT_EQ(glyphs(app::header_buttons(c.state, kTheme)), c.want) << c.what;
}

TEST(PaneHeader, HoverTextsAndSelectionFollowTheFlags) {
    // Indexes differ between the two rows: the grid's ✕ and ⤡ come first in `on`, so its ▣ is
    // on[4] while off's ≡ is off[2], and its א and ✎ are on[5] and on[6].
    auto off = app::header_buttons({.claude = true}, kTheme);
    auto on = app::header_buttons(
        {.multi_pane = true, .maximized = true, .claude = true, .chat_view = true, .rtl = true, .compose = true},
        kTheme);
    // Single pane, Claude: ⑂ ↻ ≡ א ✎ 📞.
    EXPECT_EQ(off[0].hover, "Fork: copy this conversation into a new tab (Super+D)");
    EXPECT_EQ(off[2].hover, "Chat View: the conversation as messages");
    EXPECT_EQ(off[3].hover, "Show Hebrew right-to-left in this pane");
    // The א and ✎ buttons are drawn selected only while their flag is set; here rtl and compose
    // are both off.
    EXPECT_FALSE(off[3].selected);
    EXPECT_EQ(off[4].hover, "Message box that writes Hebrew right-to-left (Super+E)");
    EXPECT_FALSE(off[4].selected);
    // Grid, big, chat view, rtl and message box on: ✕ ⤡ ⑂ ↻ ▣ א ✎ 📞.
    EXPECT_EQ(on[0].hover, "Close this tab (Super+W)");
    // on[1] is ⤡, and it shows as selected because the pane is maximized.
    EXPECT_TRUE(on[1].selected);
    EXPECT_EQ(on[4].hover, "Back to the terminal");
    // Turning rtl on changes the hover text as well as the selection, so the text tells the user
    // how to turn it off.
    EXPECT_EQ(on[5].hover, "Hebrew right-to-left is on in this pane (click to turn off)");
    EXPECT_TRUE(on[5].selected);
    EXPECT_TRUE(on[6].selected);
}

TEST(PaneHeader, ThePhoneTellsWhoIsOnTheCall) {
    struct Case {
        CallSide call;
        const char* hover;
        bool selected;
        gui::Color colour;
    } cases[] = {
        {CallSide::Nobody, "Talk with this agent (voice call)", false, kTheme.attention},
        {CallSide::ThisTab, "On a call with this agent", true, kTheme.green},
        {CallSide::OtherTab, "Another pane is on a call", false, kTheme.text_faint},
    };
    for (const auto& c : cases) {
        // The state sets only the call side, so there are no Claude or grid buttons, and back() is
        // the phone.
        auto phone = app::header_buttons({.call = c.call}, kTheme).back();
        EXPECT_EQ(phone.glyph, "📞");
        EXPECT_EQ(phone.hover, c.hover);
        EXPECT_EQ(phone.selected, c.selected);
        EXPECT_EQ(phone.colour, c.colour);
    }
}

// The cases pin down the edges. With 90.5 of room the badge stays, and asking wins over role. At
// exactly 90.0 the row falls back to the program name. The program name stays at 60.5 and is gone
// at 60.0. Negative room gives None.
TEST(PaneHeader, ANarrowPaneDropsTheBadgeThenTheProgramName) {
    using app::TitleExtra;
    struct Case {
        float room;
        bool asking, role;
        TitleExtra want;
    } cases[] = {
        {90.5f, true, true, TitleExtra::YourMove},    {90.5f, false, true, TitleExtra::Role},
        {90.0f, true, true, TitleExtra::ProgramName}, {60.5f, true, false, TitleExtra::ProgramName},
        {60.0f, false, false, TitleExtra::None},      {-20.0f, true, true, TitleExtra::None},
    };
    // The failure message prints the room and then both flags run together, e.g. "90.5 11".
    for (const auto& c : cases)
        EXPECT_EQ(app::title_extra(c.room, c.asking, c.role), c.want) << c.room << " " << c.asking << c.role;
    // Wide room gives 40 characters. At 52 and below, negative room included, the count stays at
    // 6.
    EXPECT_EQ(app::title_chars(300), 40u);
    EXPECT_EQ(app::title_chars(52), 6u);
    EXPECT_EQ(app::title_chars(-100), 6u);
}

// The common layout is AddPane, Copy, Paste, then one reading entry, then Rename, then
// OpenProject, with CloseTab last. Claude inserts Fork and ChatView after Rename. A link adds its
// own group before CloseTab. The reading entry is StopReading while reading aloud, ReadSelection
// when there is a selection, and ReadReply otherwise.
TEST(PaneMenu, EntriesFollowTheTabTheSelectionAndTheReading) {
    using M = MenuChoice;
    constexpr M S = M::Separator;
    struct Case {
        const char* what;
        app::MenuFacts facts;
        std::vector<M> want;
    } cases[] = {
        {"Claude tab, nothing selected",
         {.claude = true},
         {M::AddPane, S, M::Copy, M::Paste, M::ReadReply, S, M::Rename, M::Fork, M::ChatView, M::OpenProject, S,
          M::CloseTab}},
        {"Shell tab with a selection",
         {.has_selection = true},
         {M::AddPane, S, M::Copy, M::Paste, M::ReadSelection, S, M::Rename, M::OpenProject, S, M::CloseTab}},
        {"reading aloud, whatever the selection",
         {.has_selection = true, .reading_aloud = true, .claude = true},
         {M::AddPane, S, M::Copy, M::Paste, M::StopReading, S, M::Rename, M::Fork, M::ChatView, M::OpenProject, S,
          M::CloseTab}},
        {"a web address under the pointer",
         {.link = links::Link{links::Url{"https://example.com"}}},
         {M::AddPane, S, M::Copy, M::Paste, M::ReadReply, S, M::Rename, M::OpenProject, S, M::OpenLink, M::CopyLink, S,
          M::CloseTab}},
        {"a file under the pointer",
         {.link = links::Link{links::File{"/p/src/main.rs", 12, 5}}},
         {M::AddPane, S, M::Copy, M::Paste, M::ReadReply, S, M::Rename, M::OpenProject, S, M::OpenLink, M::Reveal,
          M::CopyLink, S, M::CloseTab}},
    };
    // Comparing choices alone leaves labels and enabled states to the next test.
    for (const auto& c : cases) EXPECT_EQ(choices(app::context_menu_entries(c.facts)), c.want) << c.what;
}

TEST(PaneMenu, LabelsShortcutsAndWhatCanBeChosen) {
    auto plain = app::context_menu_entries({.editor = "default app"});
    // Nothing is selected, so Copy is shown but cannot be chosen.
    EXPECT_FALSE(entry(plain, MenuChoice::Copy)->enabled);
    EXPECT_EQ(entry(plain, MenuChoice::Copy)->shortcut, "Super+C");
    EXPECT_FALSE(entry(plain, MenuChoice::ReadReply)->enabled);  // not a Claude tab
    EXPECT_EQ(entry(plain, MenuChoice::Rename)->shortcut, "F2");
    // The editor name is put into the label as given, even a phrase such as "default app".
    EXPECT_EQ(entry(plain, MenuChoice::OpenProject)->label, "Open project in default app");
    const app::MenuEntry* close = entry(plain, MenuChoice::CloseTab);
    EXPECT_TRUE(close->danger);
    EXPECT_EQ(close->label, "Close tab");
    EXPECT_EQ(close->shortcut, "Super+W");

    // A file link gets OpenLink, Reveal and CopyLink. Its open label names the editor, and
    // CopyLink reads "Copy Path" rather than "Copy Link".
    auto file = app::context_menu_entries({.editor = "Cursor", .link = links::Link{links::File{"/p/a.rs", 12, 5}}});
    EXPECT_EQ(entry(file, MenuChoice::OpenLink)->label, "Open file in Cursor");
    EXPECT_EQ(entry(file, MenuChoice::OpenLink)->shortcut, "Super+click");
    EXPECT_EQ(entry(file, MenuChoice::Reveal)->label, "Reveal in File Manager");
    EXPECT_EQ(entry(file, MenuChoice::CopyLink)->label, "Copy Path");
    // A folder link has no line or column, and link_is_folder switches the wording from "file" to
    // "folder".
    auto folder = app::context_menu_entries({.editor = "Zed",
                                             .link = links::Link{links::File{"/p/src", std::nullopt, std::nullopt}},
                                             .link_is_folder = true});
    EXPECT_EQ(entry(folder, MenuChoice::OpenLink)->label, "Open folder in Zed");
    // A web address opens in the browser whatever the editor is; here no editor is set at all.
    auto web = app::context_menu_entries({.link = links::Link{links::Url{"https://example.com"}}});
    EXPECT_EQ(entry(web, MenuChoice::OpenLink)->label, "Open in Browser");
    EXPECT_EQ(entry(web, MenuChoice::CopyLink)->label, "Copy Link");

    auto kinds = app::new_tab_entries();
    // ASSERT stops the test before the fixed indexes below could read past a shorter list.
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].label, "Claude tab");
    EXPECT_EQ(kinds[0].shortcut, "Super+T");
    EXPECT_EQ(kinds[1].label, "Codex tab (OpenAI)");
    EXPECT_EQ(kinds[1].shortcut, "Alt+Super+T");
    EXPECT_EQ(kinds[1].kind, app::TabKind::Codex);
    EXPECT_EQ(kinds[2].label, "Terminal tab");
    EXPECT_EQ(kinds[2].shortcut, "Shift+Super+T");
    EXPECT_EQ(kinds[2].kind, app::TabKind::Shell);
}
