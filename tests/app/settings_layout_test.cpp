// The settings window's geometry, the widgets' rules that are plain arithmetic, the release-notes
// reading and the shortcut table.
#include <gtest/gtest.h>

#include <cmath>

#include "app/settings_layout.h"
#include "app/settings_shortcuts.h"
#include "app/settings_widgets.h"
#include "gui/shortcut.h"
#include "shortcut_keys/shortcut_keys.h"

namespace {

// The three cases show a floor, a cap and the middle ground: 500 x 400 is raised to 560 x 420,
// 2000 x 1200 is held to 880 x 640, and 800 x 600 gives 740 x 540, which is 60 less each way.
TEST(SettingsLayout, WindowSizeFollowsTheContentWithinItsLimits) {
    struct Case {
        float w, h, want_w, want_h;
    };
    for (const Case& c : {Case{500, 400, 560, 420}, Case{2000, 1200, 880, 640}, Case{800, 600, 740, 540}}) {
        const app::SettingsLayout l = app::settings_layout({0, 0, c.w, c.h});
        EXPECT_EQ(l.window.width(), c.want_w) << c.w;
        EXPECT_EQ(l.window.height(), c.want_h) << c.h;
    }
    // On 1440 x 900 the capped 880 x 640 window is centred: (1440 − 880) / 2 = 280 and (900 − 640)
    // / 2 = 130.
    const app::SettingsLayout l = app::settings_layout({0, 0, 1440, 900});
    EXPECT_EQ(l.window, (gui::Rect{280, 130, 1160, 770}));
    EXPECT_EQ(l.list, (gui::Rect{298, 198, 486, 698}));
    // Row 1 starts 40 below the list's top at 198 and is 38 high.
    EXPECT_EQ(l.row(1), (gui::Rect{298, 238, 486, 276}));
    EXPECT_EQ(l.page, (gui::Rect{500, 190, 1154, 706}));
    EXPECT_EQ(l.done, (gui::Rect{1050, 723, 1142, 757}));
    // The close box is a 30-pixel square set 15 in from the window's top right corner.
    EXPECT_EQ(l.close, (gui::Rect{1115, 145, 1145, 175}));
}

TEST(SettingsLayout, TheVersionLineStaysBelowTheLastPageRow) {
    // The smallest window (760 x 480 less the top bar) and larger ones.
    for (const float h : {440.0f, 480.0f, 560.0f, 900.0f}) {
        const app::SettingsLayout l = app::settings_layout({0, 0, 760, h});
        // At every height the last page row must fit above the version line and keep a usable
        // height, so a short window squeezes the rows instead of pushing them under the version
        // text.
        const gui::Rect last = l.row(app::kSettingsPages.size() - 1);
        EXPECT_LE(last.y1, l.version_top) << h;
        EXPECT_GE(last.height(), 34) << h;
        EXPECT_GE(l.list.y1 - l.version_top, 22) << h;
    }
}

TEST(SettingsLayout, RowControlColumnAndKeyCaps) {
    // The share of the row taken by the control column falls as the row widens: 300 gives 180 and
    // 900 gives 360.
    EXPECT_EQ(app::row_control_width(300), 180);
    EXPECT_EQ(app::row_control_width(500), 230);
    EXPECT_EQ(app::row_control_width(900), 360);
    // The two cap cases are consistent with a 14-pixel padding and a 28 floor: 30 + 14 = 44, while
    // 8 + 14 = 22 is raised to 28.
    EXPECT_EQ(app::key_cap_width(8), 28);  // one narrow letter
    EXPECT_EQ(app::key_cap_width(30), 44);
    // A narrow list is widened to 120 and a wide one is held at 300.
    EXPECT_EQ(app::dropdown_width(100), 120);
    EXPECT_EQ(app::dropdown_width(400), 300);
}

TEST(SettingsLayout, SlidersSnapIntoTheirRange) {
    struct Case {
        float value, min, max, step, want;
    };
    // Values go to the nearest half step: 13.2 is 0.2 from 13 and 0.3 from 13.5, so it gives 13,
    // while 13.3 gives 13.5. Values outside the range take the near end, and NaN takes the
    // minimum.
    for (const Case& c : {Case{13.2f, 11, 17, 0.5f, 13}, Case{13.3f, 11, 17, 0.5f, 13.5f}, Case{40, 9, 22, 0.5f, 22},
                          Case{-3, 9, 22, 0.5f, 9}, Case{NAN, 11, 17, 0.5f, 11}})
        EXPECT_EQ(app::snap_to_step(c.value, c.min, c.max, c.step), c.want) << c.value;
}

TEST(SettingsLayout, PagesInListOrder) {
    EXPECT_EQ(app::settings_page_name(app::kSettingsPages[3]), "Voice call");
    // Updates is the seventh row, at position 6 counting from zero.
    EXPECT_EQ(app::settings_page_position(app::SettingsPage::Updates), 6u);
    EXPECT_EQ(app::settings_page_name(app::SettingsPage::Updates), "Updates");
}

TEST(ReleaseNotes, LineKinds) {
    using K = app::NoteLine::Kind;
    // Two or three hashes make a heading but one hash stays plain text, dashes and stars make
    // bullets, bold markers are removed, a carriage return before the newline is dropped, and an
    // empty line becomes a Space.
    EXPECT_EQ(app::note_lines("## New\r\n- Board **view** for all\n\n# Title\n### Fixed\n* one\nplain **b**"),
              (std::vector<app::NoteLine>{{K::Heading, "New"},
                                          {K::Bullet, "Board view for all"},
                                          {K::Space, ""},
                                          {K::Plain, "# Title"},
                                          {K::Heading, "Fixed"},
                                          {K::Bullet, "one"},
                                          {K::Plain, "plain b"}}));
    // Input made only of whitespace gives the single fallback line rather than an empty list.
    EXPECT_EQ(app::note_lines(" \n\t \n"), (std::vector<app::NoteLine>{{K::Plain, "Improvements and fixes."}}));
}

TEST(ShortcutsPage, CapsComeFromTheShortcutLabels) {
    const auto& rows = app::shortcut_listing();
    ASSERT_EQ(rows.size(), 21u);
    // caps_of returns an empty list for a label that is not found, so a renamed row fails its
    // comparison instead of crashing.
    auto caps_of = [&](std::string_view label) {
        for (const auto& r : rows)
            if (r.label == label) return r.caps;
        return std::vector<std::string>{};
    };
    // This row is checked against the caps built from its key binding, so changing the binding
    // changes the listing with it.
    EXPECT_EQ(caps_of("New Claude tab"), gui::shortcut_caps(app::keys::new_claude()));
    EXPECT_EQ(caps_of("New terminal tab"), (std::vector<std::string>{"Shift", "Super", "T"}));
    EXPECT_EQ(caps_of("Rename tab"), (std::vector<std::string>{"F2"}));
    // Ranges and pairs share one cap: digits appear as 1…9, the tab pair as "] [" and the size
    // pair with a true minus sign.
    EXPECT_EQ(caps_of("Switch to tab 1 to 9"), (std::vector<std::string>{"Super", "1…9"}));
    EXPECT_EQ(caps_of("Switch to project 1 to 9 (in sidebar order)"), (std::vector<std::string>{"Ctrl", "1…9"}));
    EXPECT_EQ(caps_of("Next / previous tab"), (std::vector<std::string>{"Shift", "Super", "] ["}));
    EXPECT_EQ(caps_of("Terminal text bigger / smaller"), (std::vector<std::string>{"Super", "+ −"}));
    EXPECT_EQ(caps_of("Mark everything as read"), (std::vector<std::string>{"Shift", "Esc"}));
    EXPECT_EQ(caps_of("Settings"), (std::vector<std::string>{"Super", ","}));
    EXPECT_EQ(rows.front().group, "Tabs");
    EXPECT_EQ(rows.back().group, "App");
}

}  // namespace
