/*
 * Geometry for the top bar, with no drawing and no state of its own: row heights, the least width
 * that keeps both rows usable, how the project row's room is split between the folder and the
 * branch chip, and the chip strip's hints and scrolling. Callers pass measured widths and the
 * current scroll and get back widths, rectangles or a new scroll. Scrolls computed from a chip
 * pass through clamp_strip_scroll, so they come out in whole pixels from 0 to content minus view.
 */
#include "app/topbar_layout.h"

#include <algorithm>
#include <cmath>

#include "app/panel_layout.h"

namespace app {

float topbar_row_height(bool active_project) {
    return active_project ? kProjectRowHeight + kTopbarRowGap + kTabStripHeight : kTopbarMinRow;
}

float tab_strip_width(float available, float buttons_width) {
    return std::max(0.0f, available - std::max(kNewTabButtonsRoom, buttons_width));
}

// The bar is as wide as the wider of its two rows, plus margins. Widths measured as 0 before any
// text is measured fall back to the Least constants through the max calls.
float topbar_least_width(float switch_width, float buttons_width, float gap) {
    const float project_row = kLeastNameRoom + gap + std::max(kViewSwitchLeast, switch_width);
    const float tab_strip = kLeastStripRoom + std::max({kNewTabButtonsRoom, kNewTabButtonsLeast, buttons_width});
    return kTopbarMarginLeft + std::max(project_row, tab_strip) + kTopbarMarginRight;
}

float branch_chip_width(float text_width) { return kBranchPad + kBranchMark + kBranchMarkGap + text_width + kBranchPad; }

// Worked example: room 200, gap 8, folder 150, branch 60. The chip is 5+12+4+60+5 = 86, which
// fits, so branch is 60 and left is 200-86-8 = 106. The folder gets min(150, 106) = 106. With room
// 50 the chip does not fit, so cut is 50-26 = 24, which reaches kLeastRowText. The branch then
// gets 24 and the folder nothing.
ProjectRowRoom share_project_row(float room, float gap, float folder_width, std::optional<float> branch_width) {
    ProjectRowRoom out;
    float left = room;
    if (branch_width) {
        if (branch_chip_width(*branch_width) <= room) {
            out.branch = *branch_width;
            left = room - branch_chip_width(*branch_width) - gap;
        } else {
            const float cut = room - branch_chip_width(0);
            out.branch = cut >= kLeastRowText ? cut : 0;
            left = 0;
        }
    }
    // The threshold is the smaller of kLeastRowText and the folder's width, so a folder shorter
    // than 24 px shows whenever it fits whole. A negative left leaves the folder at 0.
    if (left >= std::min(kLeastRowText, folder_width)) out.folder = std::min(folder_width, left);
    return out;
}

StripParts tab_strip_parts(const gui::Rect& strip, float chips_width) {
    StripParts parts{strip, std::nullopt, std::nullopt};
    // A strip too narrow for two hints and a bit of a chip keeps what it has for the chips.
    if (chips_width <= strip.width() || strip.width() < 4 * kScrollHintWidth) return parts;
    parts.before = gui::Rect{strip.x0, strip.y0, strip.x0 + kScrollHintWidth, strip.y1};
    parts.after = gui::Rect{strip.x1 - kScrollHintWidth, strip.y0, strip.x1, strip.y1};
    parts.chips = {strip.x0 + kScrollHintWidth, strip.y0, strip.x1 - kScrollHintWidth, strip.y1};
    return parts;
}

float strip_scroll_most(float view, float content) { return std::max(0.0f, content - view); }

float clamp_strip_scroll(float scroll, float view, float content) {
    // Example: scroll -3 gives 0; scroll 40.7 with view 100 and content 120 gives min(40, 20) =
    // 20.
    return std::min(std::floor(std::max(scroll, 0.0f)), strip_scroll_most(view, content));
}

bool chip_in_view(ChipSpan chip, float scroll, float view) {
    return chip.x0 >= scroll - 0.5f && chip.x1 <= scroll + view + 0.5f;
}

float scroll_to_show(ChipSpan chip, float scroll, float view, float content) {
    if (chip_in_view(chip, scroll, view)) return scroll;
    // Whole pixels that still show the chip whole: its left end rounded down, its right end up.
    const float to = chip.x0 < scroll || chip.x1 - chip.x0 > view ? std::floor(chip.x0) : std::ceil(chip.x1 - view);
    return clamp_strip_scroll(to, view, content);
}

bool chips_before(float scroll) { return scroll > 0.5f; }

bool chips_after(float scroll, float view, float content) { return scroll < strip_scroll_most(view, content) - 0.5f; }

float hint_scroll(std::span<const ChipSpan> chips, float scroll, float view, float content, int towards) {
    if (towards > 0) {
        // Example: view 100, scroll 0, chips [0,60], [60,120] and [120,180]. The second chip is
        // hidden by only 20 px, under half its width, so it is skipped. The third is hidden by 80,
        // so the scroll becomes 80, which also shows the second chip.
        for (const ChipSpan& c : chips)
            if (c.x1 - view - scroll >= (c.x1 - c.x0) * 0.5f)
                return clamp_strip_scroll(std::ceil(c.x1 - view), view, content);
        return strip_scroll_most(view, content);
    }
    // This mirrors the forward case, searching from the last chip for one hidden at least half on
    // the left, then scrolling so its left end meets the view's left edge.
    for (auto c = chips.rbegin(); c != chips.rend(); ++c)
        if (scroll - c->x0 >= (c->x1 - c->x0) * 0.5f) return clamp_strip_scroll(c->x0, view, content);
    return 0;
}

gui::Rect chip_close_box(const gui::Rect& chip) {
    float cx = chip.x1 - 12, cy = (chip.y0 + chip.y1) * 0.5f;
    return {cx - 8, cy - 8, cx + 8, cy + 8};
}

bool inside_or_on(const gui::Rect& r, float x, float y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

}  // namespace app
