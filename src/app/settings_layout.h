#pragma once
// Where the settings window puts its parts, computed from the window's content area alone, so
// the drawing code and the screenshot checks agree on every rectangle.
#include <array>
#include <cstddef>
#include <string_view>

#include "app/settings_page.h"
#include "gui/layout.h"

namespace app {

// The pages in the order the page list shows them.
inline constexpr std::array<SettingsPage, 7> kSettingsPages = {
    SettingsPage::Appearance, SettingsPage::Agents, SettingsPage::Notifications, SettingsPage::VoiceCall,
    SettingsPage::Shortcuts,  SettingsPage::Sync,   SettingsPage::Updates,
};

// "Appearance", "Voice call", ...
std::string_view settings_page_name(SettingsPage page);
// The page's place in the list (0..6).
std::size_t settings_page_position(SettingsPage page);

struct SettingsLayout {
    gui::Rect window;
    gui::Rect header;  // the top 60 points
    gui::Rect close;   // the ✕ button, 30 × 30
    gui::Rect list_backdrop;
    gui::Rect list;  // inside the backdrop, where the rows go
    gui::Rect page;  // the scrolled page area
    gui::Rect footer;
    gui::Rect done;
    float version_top = 0;  // the version line below the rows, in the list's last 22 points
    float row_pitch = 40;

    // The row of the page at this list position: 38 points tall, 2 apart; shorter when the
    // window is too low for all of them above the version line.
    gui::Rect row(std::size_t position) const;
};

// Content less 60 points each way, kept within 560 × 420 and 880 × 640; centred in the content.
SettingsLayout settings_layout(const gui::Rect& content);

// A settings row's control column for the row's available width: 0.46 of it within 180..360, and
// never narrower than `least`, what its controls take side by side at their smallest.
float row_control_width(float available, float least = 0);

// A key cap's box width for the width of its text.
float key_cap_width(float text_width);

// A slider's value after a drag: on the step grid that starts at `min`, within min..max.
float snap_to_step(float value, float min, float max, float step);

}  // namespace app
