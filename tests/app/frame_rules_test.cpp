// The frame's small rules: where the panels go, when the boot splash starts and ends, which tab
// takes a drop, what "Read aloud" says, and the names screenshot mode reads.
#include <gtest/gtest.h>

#include "app/boot_splash.h"
#include "app/demo.h"
#include "app/drops.h"
#include "app/panel_layout.h"
#include "app/read_aloud_text.h"

using gui::Rect;
using theme::ThemeChange;

TEST(PanelRects, StripsAreCutInOrderAndWidthsKeptInRange) {
    const Rect window{0, 0, 1440, 900};
    struct Case {
        app::PanelPlaces places;
        std::optional<Rect> taskbar, sidebar, explorer;
        Rect topbar, central;
    } cases[] = {
        {{}, {}, {}, {}, {0, 0, 1440, 28}, {0, 28, 1440, 900}},
        {{true, 224.0f, 230.0f, 20},
         Rect{0, 868, 1440, 900},
         Rect{0, 0, 224, 868},
         Rect{224, 0, 454, 868},
         {454, 0, 1440, 28},
         {454, 28, 1440, 868}},
        // Dragged past their ends, the side panels stop at 170..360 and 160..420.
        {{false, 100.0f, 999.0f, 20},
         {},
         Rect{0, 0, 170, 900},
         Rect{170, 0, 590, 900},
         {590, 0, 1440, 28},
         {590, 28, 1440, 900}},
        {{false, 999.0f, {}, 44}, {}, Rect{0, 0, 360, 900}, {}, {360, 0, 1440, 52}, {360, 52, 1440, 900}},
        {{false, {}, {}, 5}, {}, {}, {}, {0, 0, 1440, 28}, {0, 28, 1440, 900}},
        // A middle that needs 970 px of the window: the panels give way, the explorer first.
        {{false, 360.0f, 420.0f, 54, 970},
         {},
         Rect{0, 0, 310, 900},
         Rect{310, 0, 470, 900},
         {470, 0, 1440, 62},
         {470, 62, 1440, 900}},
    };
    for (const auto& c : cases) {
        app::PanelRects r = app::panel_rects(window, c.places);
        EXPECT_EQ(r.taskbar, c.taskbar);
        EXPECT_EQ(r.sidebar, c.sidebar);
        EXPECT_EQ(r.explorer, c.explorer);
        EXPECT_EQ(r.topbar, c.topbar);
        EXPECT_EQ(r.central, c.central);
    }
}

// In a window too narrow for the side panels as they were made and the middle's least width, the
// explorer gives way first, then the sidebar, each down to its least width; then the explorer is
// left out, then the sidebar.
TEST(PanelRects, SidePanelsGiveWayToTheMiddleExplorerFirst) {
    using W = app::SideWidths;
    constexpr std::optional<float> none;
    struct Case {
        float room;
        W chosen, drawn;
    } cases[] = {
        {780, {360.0f, 420.0f}, {360.0f, 420.0f}},
        {700, {360.0f, 420.0f}, {360.0f, 340.0f}},
        {500, {360.0f, 420.0f}, {340.0f, 160.0f}},
        {330, {360.0f, 420.0f}, {170.0f, 160.0f}},
        {329, {360.0f, 420.0f}, {329.0f, none}},
        {300, {224.0f, none}, {224.0f, none}},
        {200, {none, 420.0f}, {none, 200.0f}},
        {169, {224.0f, 230.0f}, {}},
        {150, {none, 420.0f}, {}},
        {1000, {100.0f, 999.0f}, {170.0f, 420.0f}},  // kept in their ranges as well
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::fit_side_panels(c.room, c.chosen), c.drawn)
            << c.room << " " << c.chosen.sidebar.value_or(-1) << " " << c.chosen.explorer.value_or(-1);
}

TEST(BootSplash, StartsWithTheRetroSkinOnlyWhenItArrives) {
    struct Case {
        ThemeChange change;
        bool retro, boot, screenshot, env, starts;
    } cases[] = {
        {ThemeChange::First, true, true, false, false, true},
        {ThemeChange::First, true, true, true, false, false},  // pictures skip it...
        {ThemeChange::First, true, true, true, true, true},    // ...unless asked for
        {ThemeChange::Theme, true, true, true, false, true},
        {ThemeChange::SizeOnly, true, true, false, false, false},
        {ThemeChange::None, true, true, false, false, false},
        {ThemeChange::Theme, true, false, false, false, false},
        {ThemeChange::Theme, false, true, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::starts_boot_splash(c.change, c.retro, c.boot, c.screenshot, c.env), c.starts)
            << int(c.change) << c.retro << c.boot << c.screenshot << c.env;
}

TEST(BootSplash, RunsAtLeastAFewTenthsAndEndsByItself) {
    EXPECT_FALSE(app::boot_splash_over(0.3, true));
    EXPECT_TRUE(app::boot_splash_over(0.5, true));
    EXPECT_FALSE(app::boot_splash_over(3.2, false));
    EXPECT_TRUE(app::boot_splash_over(3.21, false));
}

TEST(Drops, TheLastTargetUnderThePointerElseTheFocusElseTheActiveTab) {
    std::vector<app::DropTarget> targets = {{{0, 0, 100, 100}, 1}, {{50, 50, 200, 200}, 2}, {{300, 0, 400, 100}, 3}};
    using P = std::optional<std::pair<float, float>>;
    struct Case {
        P at;
        bool must_hit;
        std::optional<std::uint64_t> focused, active, want;
    } cases[] = {
        {P{{10, 10}}, false, 9, 8, 1},
        {P{{60, 60}}, false, 9, 8, 2},     // both contain it: the later one
        {P{{400, 100}}, false, 9, 8, 3},   // edges count
        {P{{250, 250}}, false, 9, 8, 9},   // over no pane: the focused tab
        {P{{250, 250}}, false, {}, 8, 8},  // ...else the active one
        {P{}, false, 9, 8, 9},
        {P{{250, 250}}, true, 9, 8, {}},  // a path released outside every pane goes nowhere
        {P{{10, 10}}, true, 9, 8, 1},
        {P{}, false, {}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::drop_target(targets, c.at, c.must_hit, c.focused, c.active), c.want);
}

TEST(Drops, PathsJoinAMessageWithOneSpaceEachSide) {
    EXPECT_EQ(app::message_with_paths("", "a b"), "a b ");
    EXPECT_EQ(app::message_with_paths("look at", "a b"), "look at a b ");
    EXPECT_EQ(app::message_with_paths("look at ", "a"), "look at a ");
    EXPECT_EQ(app::message_with_paths("line\n", "a"), "line\na ");
    EXPECT_EQ(app::message_with_paths("tab\t", "a"), "tab\t a ");
}

TEST(ReadAloud, HebrewWhenRightToLeftLettersAreMoreThanAThird) {
    struct Case {
        const char* text;
        bool hebrew;
    } cases[] = {
        {"שלום עולם", true},   {"abcdef אב", false},  // 2 of 8 letters
        {"abcd אבג", true},                           // 3 of 7
        {"abcdef אבג", false},                        // exactly a third is not more
        {"12345 !!! ש", true},                        // digits and signs are not letters
        {"", false},           {"Ünïcödé ש", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::counts_as_hebrew(c.text), c.hebrew) << c.text;
}

TEST(ReadAloud, MarkdownLosesCodeBlocksAndMarks) {
    struct Case {
        const char* markdown;
        const char* spoken;
    } cases[] = {
        {"# Title\n```\ncode();\n```", " Title\n"},
        {"  ```js\nx\n  ```\nafter", "after\n"},
        {"**bold** and _it_ `x` | y", "bold and it x  y\n"},
        {"one\r\ntwo", "one\ntwo\n"},
        {"```\nnever closed", ""},
        {"a\n\nb\n", "a\n\nb\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::speakable_text(c.markdown), c.spoken) << c.markdown;
}

TEST(ScreenshotNames, PagesAndThemesIgnoreAsciiCaseOnly) {
    EXPECT_EQ(app::settings_page_named("Voice Call"), app::SettingsPage::VoiceCall);
    EXPECT_EQ(app::settings_page_named("UPDATES"), app::SettingsPage::Updates);
    EXPECT_EQ(app::settings_page_named("voicecall"), std::nullopt);
    EXPECT_EQ(app::theme_named("DOORS 98"), theme::ThemeName::Doors98);
    EXPECT_EQ(app::theme_named("doors98"), std::nullopt);
    EXPECT_EQ(app::theme_named("sky"), theme::ThemeName::Sky);
    EXPECT_EQ(app::theme_named(""), std::nullopt);
}
