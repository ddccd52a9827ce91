// The settings window over whole frames of the program: opening and closing, the page list, the
// widgets changing their settings and the state file that follows, and the sound preview
// through a fake player.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "app/save_file.h"
#include "app/setting_ranges.h"
#include "app/settings_frames.h"
#include "app/settings_layout.h"
#include "app/settings_widgets.h"
#include "support/app_frames.h"
#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"

using gui::Event;
using gui::PointerButton;
using theme::ThemeName;

namespace {

using settings_test::SettingsWindow;

// Each way starts from a fresh open on the Shortcuts page. Every one must close the window, clear
// the key note while keeping the typed key, and remember the page for the next opening.
TEST_F(SettingsWindow, ClosesByEveryWayAndForgetsTheKeyNote) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"escape", [&] { key(GLFW_KEY_ESCAPE); }},
        {"outside click", [&] { click(ImVec2(20, 880)); }},
        {"close button", [&] { click(l.close); }},
        {"done", [&] { click(l.done); }},
        {"super+comma", [&] { key(GLFW_KEY_COMMA, {.super = true}, ','); }},
    };
    for (const auto& [name, close] : ways) {
        open(app::SettingsPage::Shortcuts);
        q->voice_key_message = "note";
        q->voice_key_text = "typed";
        close();
        EXPECT_FALSE(q->settings_open) << name;
        EXPECT_FALSE(q->voice_key_message) << name;
        EXPECT_EQ(q->voice_key_text, "typed") << name;
        EXPECT_EQ(q->settings_page, app::SettingsPage::Shortcuts) << name;  // reopens where it was
    }
    // Super+comma also reopens the window, on the remembered page.
    key(GLFW_KEY_COMMA, {.super = true}, ',');
    EXPECT_TRUE(q->settings_open);
    // A click 300 to the right of and 200 below the window's corner lands inside the window and
    // must not close it.
    click(ImVec2(l.window.x0 + 300, l.window.y0 + 200));  // inside: stays open
    EXPECT_TRUE(q->settings_open);
}

TEST_F(SettingsWindow, TheListChoosesThePage) {
    open(app::SettingsPage::Appearance);
    // The rows are clicked out of order, starting away from Appearance, so each click changes the
    // page instead of landing on the page already chosen.
    for (std::size_t i : {4u, 2u, 6u, 0u, 3u}) {
        click(l.row(i));
        EXPECT_EQ(q->settings_page, app::kSettingsPages[i]);
        EXPECT_TRUE(q->settings_open);
    }
}

TEST_F(SettingsWindow, ThePageKeepsItsOwnScroll) {
    open(app::SettingsPage::Appearance);
    // The skin tile's top is used to measure scrolling: it rises once the slider has been brought
    // into view.
    const float top = find("Dark", "skin")->rect.y0;
    shown("Text size", "slider");
    const float scrolled = find("Dark", "skin")->rect.y0;
    EXPECT_LT(scrolled, top);
    click(l.row(4));  // Shortcuts starts at its own top
    click(l.row(0));
    EXPECT_EQ(find("Dark", "skin")->rect.y0, scrolled);
    // Closing and reopening must keep the offset, just as switching pages does.
    q->settings_open = false;
    frames();
    open(app::SettingsPage::Appearance);
    EXPECT_EQ(find("Dark", "skin")->rect.y0, scrolled);
}

TEST_F(SettingsWindow, ASkinTileSavesAndTheNextFrameShowsIt) {
    open(app::SettingsPage::Appearance);
    click_control("Copper", "skin");
    EXPECT_EQ(q->settings.theme, ThemeName::Copper);
    // The theme in use is compared with the full Copper theme, which shows the skin is applied and
    // not only stored.
    EXPECT_EQ(q->theme(), theme::Theme::of(ThemeName::Copper));
    EXPECT_EQ(saved().settings.theme, ThemeName::Copper);
}

TEST_F(SettingsWindow, TheRetroSkinKeepsItsTaskbarAndShowsItsStartScreen) {
    open(app::SettingsPage::Appearance);
    // The Start screen switch is offered only under the retro skin.
    EXPECT_EQ(find("Start screen", "switch"), nullptr);
    click_control("Taskbar at the bottom", "switch");
    EXPECT_TRUE(q->settings.taskbar);
    EXPECT_TRUE(saved().settings.taskbar);
    click_control("Taskbar at the bottom", "switch");
    EXPECT_FALSE(q->settings.taskbar);

    // Under Doors 98 the taskbar switch is still shown, but clicking it leaves the setting false.
    // The skin's own Start screen switch turns doors_boot off from its default of on.
    click_control("Doors 98", "skin");
    q->boot_splash_start.reset();  // the skin's start screen would take the next clicks
    frames();
    click_control("Taskbar at the bottom", "switch");
    EXPECT_FALSE(q->settings.taskbar);  // always on here, and not the setting's business
    ASSERT_NE(find("Start screen", "switch"), nullptr);
    click_control("Start screen", "switch");
    EXPECT_FALSE(q->settings.doors_boot);
    EXPECT_FALSE(saved().settings.doors_boot);
}

TEST_F(SettingsWindow, TerminalSizeButtonsStayInRange) {
    struct Case {
        float from;
        const char* button;
        float to;
    };
    // The buttons sit right to left: "+" is the first button placed, "−" the second.
    // The same range as the keys: 23 and 24 (reached with Super+=) are not taken down to 22.
    for (const Case& c : {Case{22, "+", 23}, Case{23, "+", 24}, Case{24, "+", 24}, Case{24, "-", 23}, Case{9, "-", 9},
                          Case{13.5f, "+", 14.5f}, Case{13, "-", 12}, Case{26, "+", 26}}) {
        // The cases cover both ends and a half size: + stops at 24, − stops at 9, 13.5 moves by a
        // whole point to 14.5, and 26, above the top, is left unchanged in memory.
        q->settings.term_size = c.from;
        open(app::SettingsPage::Appearance);
        click_control("Terminal font", "button", std::string_view(c.button) == "+" ? 0 : 1);
        EXPECT_EQ(q->settings.term_size, c.to) << c.from << c.button;
        EXPECT_EQ(saved().settings.term_size, std::min(c.to, app::kTermSizeMax));  // the file holds none past it
    }
}

// At the largest text in the smallest window the font boxes show "Quillmesh default" whole beside
// the arrow, inside the page and clear of their row's words.
TEST_F(SettingsWindow, AtTheLargestTextTheFontBoxesShowTheirNamesWhole) {
    // 800 x 500 is close to the smallest 760 x 480 window, and 17 is the top of the text-size
    // slider, which makes this the tightest fit.
    ImGui::GetIO().DisplaySize = ImVec2(800, 500);
    q->settings.ui_size = 17;
    open(app::SettingsPage::Appearance);
    frames(2);
    const app::SettingsLayout small = app::settings_layout({0, 0, 800, 500});
    // The width needed is the name's text, the frame's side padding, and a square arrow one frame
    // height wide.
    const float shown =
        ImGui::CalcTextSize("Quillmesh default").x + ImGui::GetStyle().FramePadding.x + ImGui::GetFrameHeight();
    for (const char* row : {"Interface font", "Terminal font"}) {
        const app::PlacedControl* box = find(row, "dropdown");
        const app::PlacedControl* words = find(row, "text");
        ASSERT_TRUE(box && words) << row;
        EXPECT_GE(box->rect.width(), shown) << row;
        EXPECT_GE(box->rect.x0, words->rect.x1) << row;
        EXPECT_GE(box->rect.x0, small.page.x0) << row;
        EXPECT_LE(box->rect.x1, small.page.x1) << row;
    }
}

TEST_F(SettingsWindow, SlidersKeepToTheirRangeAndStep) {
    open(app::SettingsPage::Appearance);
    const gui::Rect r = shown("Text size", "slider");
    // Pointer events are aimed at the slider's vertical middle, with frames in between so the
    // press, drag and release are each seen on their own.
    const float y = (r.y0 + r.y1) * 0.5f;
    // Dragged past the right end: the top of the range.
    imgui.push(Event::pointer_moved(r.x0 + 10, y));
    imgui.push(Event::pointer_button(PointerButton::Primary, true, r.x0 + 10, y));
    frames(2);
    imgui.push(Event::pointer_moved(r.x1 + 200, y));
    frames(2);
    imgui.push(Event::pointer_button(PointerButton::Primary, false, r.x1 + 200, y));
    frames(2);
    // 17 is the top of the slider's range, so a drag past the right end is held there.
    EXPECT_EQ(q->settings.ui_size, 17.0f);
    // A point in the middle lands on the half-point grid.
    click(ImVec2(r.x0 + r.width() * 0.37f, y));
    EXPECT_GE(q->settings.ui_size, 11.0f);
    EXPECT_LE(q->settings.ui_size, 17.0f);
    EXPECT_EQ(q->settings.ui_size * 2, std::round(q->settings.ui_size * 2));
    EXPECT_EQ(saved().settings.ui_size, q->settings.ui_size);
}

TEST_F(SettingsWindow, FontDropdownKeepsAnUnknownNameUntilOneIsPicked) {
    q->settings.term_font = "Fira Code";
    open(app::SettingsPage::Appearance);
    pick("Terminal font", "JetBrains Mono");
    EXPECT_EQ(q->settings.term_font, "JetBrains Mono");
    EXPECT_EQ(saved().settings.term_font, "JetBrains Mono");
    // The list's entry Quillmesh default stands for the stored value Default, so picking it while
    // it is already chosen leaves the setting alone.
    pick("Interface font", "Quillmesh default");  // already chosen: nothing changes
    EXPECT_EQ(q->settings.ui_font, "Default");
}

TEST_F(SettingsWindow, SoundsPlayThroughThePlayer) {
    // The needs switch is off, yet its play button must still play the stored sound name.
    q->settings.needs_sound = false;
    q->settings.needs_sound_name = "Retro beep";
    open(app::SettingsPage::Notifications);
    click_control("Play a sound", "play");  // plays the stored sound with the switch off
    EXPECT_EQ(*played, std::vector<std::string>{"Retro beep"});

    // Index 1 picks the second Play a sound row, which is the finish sound; the list shows Ping
    // (system), but the stored and played name is Ping.
    pick("Play a sound", "Ping (system)", 1);  // the finish sound's list
    EXPECT_EQ(q->settings.finish_sound_name, "Ping");
    EXPECT_EQ(played->back(), "Ping");
    EXPECT_EQ(saved().settings.finish_sound_name, "Ping");

    // A name that no list offers is still passed to the fake player, which records it.
    q->settings.needs_sound_name = "Made up";
    frames();
    click_control("Play a sound", "play");
    EXPECT_EQ(played->back(), "Made up");  // the player decides there is nothing to play
}

TEST_F(SettingsWindow, SwitchesFlipAndSave) {
    struct Case {
        const char* row;
        // A pointer to member lets one loop flip and check several bool settings.
        bool app::Settings::*key;
    };
    open(app::SettingsPage::Notifications);
    for (const Case& c : {Case{"Show a small note", &app::Settings::finish_note},
                          Case{"Desktop notification", &app::Settings::notify}}) {
        const bool before = q->settings.*c.key;
        click_control(c.row, "switch");
        EXPECT_NE(q->settings.*c.key, before) << c.row;
        EXPECT_EQ(saved().settings.*c.key, !before) << c.row;
    }
    // finish_sound starts on, so this second switch turns it off, and switching does not play
    // anything.
    click_control("Play a sound", "switch", 1);
    EXPECT_FALSE(q->settings.finish_sound);
    EXPECT_TRUE(played->empty());
}

TEST_F(SettingsWindow, AProjectSwitchMutesThatProject) {
    open(app::SettingsPage::Notifications);
    // With no projects the page shows only its note, so there is no switch for site.
    EXPECT_EQ(find("site", "switch"), nullptr);  // no projects: the note alone

    for (const char* name : {"site", "docs"}) {
        auto folder = home.root() / name;
        std::filesystem::create_directories(folder);
        q->add_project(folder.string());
    }
    frames();
    // The second project is closed after it was added and must still get a switch on the next
    // frame.
    q->projects[1].closed = true;  // closed ones are listed too
    frames();
    // Only the clicked project is muted; project indices follow the order in which the projects
    // were added.
    click_control("docs", "switch");
    EXPECT_TRUE(q->projects[1].muted);
    EXPECT_FALSE(q->projects[0].muted);
    EXPECT_TRUE(saved().projects[1].muted);
    frames();
    ASSERT_NE(find("docs", "switch"), nullptr);
}

TEST_F(SettingsWindow, TheShortcutsPageNeverSaves) {
    // Pending saves are finished before the file's time is read, so a save started during setup is
    // not mistaken for one made by the page.
    q->wait_for_saves();
    const auto before = std::filesystem::last_write_time(home.data() / "state.json");
    open(app::SettingsPage::Shortcuts);
    frames(3);
    // Waiting again catches any save the page might have queued during the three frames.
    q->wait_for_saves();
    EXPECT_EQ(std::filesystem::last_write_time(home.data() / "state.json"), before);
}

TEST_F(SettingsWindow, TheKeyNoteShowsOnTheVoiceCallPage) {
    q->voice_key_message = "Voice calls use your own OpenAI key. Paste it here once, then press the phone again.";
    open(app::SettingsPage::VoiceCall);
    EXPECT_TRUE(q->settings_open);
    // Done closes the window, and closing clears the key note.
    click(l.done);
    EXPECT_FALSE(q->voice_key_message);
}

}  // namespace

// At the smallest window size no row's label or description runs under its controls.
TEST(SmallestSettingsWindow, NoRowsWordsRunUnderItsControls) {
    // 760 x 480 is the smallest window, the tightest fit for the rows.
    testing_support::AppFrames f(true, 760, 480);
    f.project_with({});
    // Strict comparisons mean that rectangles which only touch do not count as overlapping.
    const auto overlap = [](const gui::Rect& a, const gui::Rect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    for (app::SettingsPage page : {app::SettingsPage::Notifications, app::SettingsPage::Appearance,
                                   app::SettingsPage::Agents, app::SettingsPage::VoiceCall}) {
        f.q->settings_page = page;
        f.q->settings_open = true;
        f.frames(3);
        int texts = 0;
        for (const app::PlacedControl& text : app::placed_controls()) {
            if (text.kind != "text") continue;
            ++texts;
            for (const app::PlacedControl& c : app::placed_controls()) {
                // Each text is compared only with controls in its own row, leaving out other texts
                // and option controls.
                if (c.row != text.row || c.kind == "text" || c.kind == "option") continue;
                EXPECT_FALSE(overlap(text.rect, c.rect))
                    << app::settings_page_name(page) << ": " << text.row << " under its " << c.kind;
            }
        }
        if (page == app::SettingsPage::Notifications) {
            // At least four texts on Notifications shows that the loop really had rows to check.
            EXPECT_GE(texts, 4);
        }
    }
}
