/*
 * Turns the settings window's content area into the rectangles of every part, and gives each page
 * its name and its place in the list. settings_layout sizes the window, centres it, and cuts the
 * header, close button, page list, page area and footer from it. SettingsLayout::row then steps
 * down the list by the pitch that settings_layout chose.
 */
#include "app/settings_layout.h"

#include <algorithm>
#include <cmath>

namespace app {

std::string_view settings_page_name(SettingsPage page) {
    switch (page) {
        case SettingsPage::Appearance:
            return "Appearance";
        case SettingsPage::Agents:
            return "Agents";
        case SettingsPage::Notifications:
            return "Notifications";
        case SettingsPage::VoiceCall:
            return "Voice call";
        case SettingsPage::Shortcuts:
            return "Shortcuts";
        case SettingsPage::Sync:
            return "Sync";
        case SettingsPage::Updates:
            break;
    }
    // Updates lands here, and so does any value outside the named cases, such as a number cast to
    // SettingsPage.
    return "Updates";
}

std::size_t settings_page_position(SettingsPage page) {
    for (std::size_t i = 0; i < kSettingsPages.size(); ++i)
        if (kSettingsPages[i] == page) return i;
    return kSettingsPages.size() - 1;  // anything unknown shows as the last page
}

gui::Rect SettingsLayout::row(std::size_t position) const {
    const float top = list.y0 + float(position) * row_pitch;
    return {list.x0, top, list.x1, top + row_pitch - 2};
}

SettingsLayout settings_layout(const gui::Rect& content) {
    // Example: content of 1000 × 800 gives 880 × 640. Content of 500 × 400 gives the 560 × 420
    // floor, which is larger than the content itself.
    const float w = std::clamp(content.width() - 60, 560.0f, 880.0f);
    const float h = std::clamp(content.height() - 60, 420.0f, 640.0f);
    // Whole points, as ImGui places a centred window.
    const float left = std::floor(content.x0 + (content.width() - w) * 0.5f);
    const float top = std::floor(content.y0 + (content.height() - h) * 0.5f);
    const float right = left + w, bottom = top + h;
    SettingsLayout l;
    l.window = {left, top, right, bottom};
    l.header = {left, top, right, top + 60};
    const float mid = top + 30;
    l.close = {right - 45, mid - 15, right - 15, mid + 15};
    l.list_backdrop = {left + 12, top + 60, left + 212, bottom - 64};
    l.list = {left + 18, top + 68, left + 206, bottom - 72};
    l.version_top = l.list.y1 - 22;
    // The seven rows share the span from the list's top to 2 points past the version line. A
    // 640-tall window leaves 480 / 7, so the 40 cap holds. A 420-tall window leaves 260 / 7,
    // floored to 37.
    l.row_pitch = std::min(40.0f, std::floor((l.version_top - l.list.y0 + 2) / float(kSettingsPages.size())));
    l.page = {left + 220, top + 60, right - 6, bottom - 64};
    l.footer = {left, bottom - 60, right, bottom};
    l.done = {right - 64 - 46, bottom - 30 - 17, right - 64 + 46, bottom - 30 + 17};
    return l;
}

float row_control_width(float available, float least) {
    // Example: 600 available gives 276. With least 300 it gives 300, and least wins even above the
    // 360 cap.
    return std::max(std::clamp(0.46f * available, 180.0f, 360.0f), least);
}

// Example: text 8 wide is raised to 14, and the 14 points of padding make a 28-point box.
float key_cap_width(float text_width) { return std::max(text_width, 14.0f) + 14; }

float snap_to_step(float value, float min, float max, float step) {
    if (!std::isfinite(value)) return min;
    // Example: 0.37 on 0..1 with step 0.1 is 3.7 steps, which rounds to 4 and gives 0.4.
    const float snapped = min + std::round((value - min) / step) * step;
    return std::clamp(snapped, min, max);
}

}  // namespace app
