/*
 * Works out the taskbar's geometry and texts without drawing anything. taskbar_layout pins the
 * start button, separator and tray at fixed offsets, splits the space between them with
 * taskbar_widths, then places project buttons from the left, putting the active project's tab
 * buttons right after its own; a button that would cross the end is dropped, along with all
 * buttons after it. label_chars turns a width into a character count, project_indicator ranks tab
 * signals, and the clock and hover helpers format text.
 */
#include "app/taskbar_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace app {

namespace {
// Every button is 24 px tall, from 4 to 28 below the bar's top.
constexpr float kButtonTop = 4.0f, kButtonBottom = 28.0f;
}

TaskbarWidths taskbar_widths(float avail, std::size_t open, std::size_t tabs) {
    TaskbarWidths w;
    // Projects share 45% of the space, each between 70 and 132 px; 800 px and 3 open projects give
    // 120 px each.
    w.project = std::clamp(avail * 0.45f / float(std::max<std::size_t>(open, 1)), 70.0f, 132.0f);
    float gaps = kTaskGap * float((open > 0 ? open - 1 : 0) + tabs);
    // Tabs split what is left after project buttons, gaps and 12 px slack: with 800 px, 3 projects
    // and 4 tabs, (800 − 360 − 18 − 12) / 4 = 102.5 px. The 44 px floor can overrun the space; the
    // layout then drops what does not fit.
    w.tab = std::clamp((avail - w.project * float(open) - gaps - 12.0f) / float(std::max<std::size_t>(tabs, 1)), 44.0f,
                       170.0f);
    return w;
}

std::size_t label_chars(float width, float reserved) {
    // At least 3 characters even on a narrow button; width 60 with 26 reserved gives floor(34 / 7)
    // = 4.
    return std::size_t(std::max(std::floor((width - reserved) / kCharWidth), 3.0f));
}

float start_button_width(bool retro, float shortcut_label_width) {
    // A 40 px shortcut label gives ceil(27 + 40 + 6) = 73 px.
    return retro ? 76.0f : std::max(58.0f, std::ceil(kStartLabelLeft + shortcut_label_width + 6));
}

TaskbarLayout taskbar_layout(const gui::Rect& bar, float start_width, const std::vector<std::size_t>& open,
                             std::size_t active, std::size_t tabs) {
    TaskbarLayout l;
    const float top = bar.y0 + kButtonTop, bottom = bar.y0 + kButtonBottom;
    l.start = {bar.x0 + 3, top, bar.x0 + 3 + start_width, bottom};
    l.separator_x = l.start.x1 + 5;
    l.tray = {bar.x1 - 89, top, bar.x1 - 3, bottom};
    const float xs = l.start.x1 + 11, xe = l.tray.x0 - 6;
    l.widths = taskbar_widths(xe - xs, open.size(), tabs);
    const float pw = l.widths.project, tw = l.widths.tab;

    float x = xs;
    for (std::size_t p : open) {
        // The first project button that does not fit ends the loop, so later projects, the active
        // one among them, get no button.
        if (x + pw > xe) break;
        l.buttons.push_back({p, std::nullopt, {x, top, x + pw, bottom}});
        if (p != active) {
            x += pw + kTaskGap;
            continue;
        }
        const float group_left = x;
        float group_right = x + pw;
        float tx = x + pw + kTaskGap;
        for (std::size_t t = 0; t < tabs; ++t) {
            // Tabs that would cross the end are dropped, and the plate then closes around the ones
            // that fitted.
            if (tx + tw > xe) break;
            l.buttons.push_back({p, t, {tx, top, tx + tw, bottom}});
            group_right = tx + tw;
            tx += tw + kTaskGap;
        }
        l.plate = gui::Rect{group_left - 2, bar.y0 + 2, group_right + 2, bar.y0 + 30};
        // tx already holds one gap after the group, so the next project button starts 9 px after
        // it.
        x = tx + 6;
    }
    return l;
}

Indicator project_indicator(const std::vector<TabSignal>& tabs) {
    auto any = [&](auto pred) { return std::any_of(tabs.begin(), tabs.end(), pred); };
    if (any([](const TabSignal& t) { return t.status == TabStatus::YourMove; })) return Indicator::Attention;
    if (any([](const TabSignal& t) { return t.status == TabStatus::Working; })) return Indicator::Working;
    if (any([](const TabSignal& t) { return t.unseen_finish; })) return Indicator::Unseen;
    return Indicator::None;
}

std::string clock_text(int hour, int minute) {
    // Hours 0 and 12 show as 12, so 0:05 becomes "12:05 AM" and 13:05 "1:05 PM".
    int dial = hour % 12 == 0 ? 12 : hour % 12;
    char out[16];
    std::snprintf(out, sizeof out, "%d:%02d %s", dial, minute, hour < 12 ? "AM" : "PM");
    return out;
}

std::string clock_text_at(std::uint64_t ms) {
    std::time_t seconds = std::time_t(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return clock_text(local.tm_hour, local.tm_min);
}

std::string project_hover(std::string_view name, std::size_t tabs) {
    return std::string(name) + " · " + std::to_string(tabs) + " tab" + (tabs == 1 ? "" : "s");
}

std::string working_hover(std::size_t working) {
    return std::to_string(working) + (working == 1 ? " agent is working" : " agents are working");
}

}  // namespace app
