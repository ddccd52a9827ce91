#pragma once
// The top bar's geometry: its rows, the room the chip strip gets, how its chips scroll, and a
// chip's close box.
#include <cstdint>
#include <optional>
#include <span>

#include "gui/layout.h"

namespace app {

inline constexpr float kProjectRowHeight = 26.0f;
inline constexpr float kTopbarRowGap = 4.0f;
inline constexpr float kTabStripHeight = 28.0f;
// Room kept for the new-tab buttons at the least, even when they measure less.
inline constexpr float kNewTabButtonsRoom = 190.0f;

// The height of the top bar's contents: the project row and the tab strip with an active
// project, else the one row with the product name.
float topbar_row_height(bool active_project);

// What the top bar keeps whatever the window's width: beside the view switch, this much of the
// project's name; beside the new-tab buttons, this much of the chip strip (its two hints and a
// chip's status dot and first letters).
inline constexpr float kLeastNameRoom = 96.0f;
inline constexpr float kLeastStripRoom = 96.0f;
// The view switch and the new-tab buttons (with a gap after each) get at least this room, a little
// more than the program's own interface fonts measure them: the layout made before any text can
// be measured, for the shells started while the window opens, is the one the window draws.
inline constexpr float kViewSwitchLeast = 216, kNewTabButtonsLeast = 240;
// The width of a top bar that keeps them, its margins included, with the view switch and the
// new-tab buttons measuring these widths (0 before anything is measured).
float topbar_least_width(float switch_width, float buttons_width, float gap);

// How wide the sideways-scrolling chip strip may be beside buttons of `buttons_width`: never
// negative, and never over them.
float tab_strip_width(float available, float buttons_width);

// The branch chip of the project row: the painted mark and the branch's name inside an outline
// that reaches 5 px out on each side.
inline constexpr float kBranchMark = 12.0f, kBranchMarkGap = 4.0f, kBranchPad = 5.0f;
// The outline's width for a name this wide.
float branch_chip_width(float text_width);
// A folder or branch name is left out rather than cut shorter than this.
inline constexpr float kLeastRowText = 24.0f;

// How the project row's room right of the project's name and left of the view switch is shared.
// The branch chip goes first, its name cut to what is left when it must be; the folder takes the
// rest. A width of 0 leaves that piece out.
struct ProjectRowRoom {
    float folder = 0;  // for the folder's text
    float branch = 0;  // for the branch's name inside its chip
};
ProjectRowRoom share_project_row(float room, float gap, float folder_width, std::optional<float> branch_width);

// The chip strip and, while the chips are wider than it, the room of the "‹" and "›" hints at
// its ends, which the chips never scroll under.
inline constexpr float kScrollHintWidth = 14.0f;
struct StripParts {
    gui::Rect chips;
    std::optional<gui::Rect> before, after;
};
StripParts tab_strip_parts(const gui::Rect& strip, float chips_width);

// Scrolling the chips. A chip's place along the row of chips, from 0 at the first chip's left
// end; the row is `content` wide (whole pixels), seen through a view `view` wide.
struct ChipSpan {
    float x0 = 0, x1 = 0;
};
// How far the row scrolls at most.
float strip_scroll_most(float view, float content);
// A scroll as the toolkit keeps it: whole pixels (rounded down), from 0 to the most.
float clamp_strip_scroll(float scroll, float view, float content);
// Whether the chip shows whole at this scroll (half a pixel spare).
bool chip_in_view(ChipSpan chip, float scroll, float view);
// The scroll that shows the chip whole, moving as little as it can: unchanged when it shows
// already; a chip wider than the view shows its left end.
float scroll_to_show(ChipSpan chip, float scroll, float view, float content);
// Whether chips are out of view before the first shown pixel ("‹") or after the last ("›").
bool chips_before(float scroll);
bool chips_after(float scroll, float view, float content);
// The scroll a click on "‹" (towards < 0) or "›" (towards > 0) gives: about one chip towards
// that side. The next chip out of view there by at least half its width comes whole into view,
// its end at that edge of the view; with none, the row's end.
float hint_scroll(std::span<const ChipSpan> chips, float scroll, float view, float content, int towards);

// What brings the current chip back into view when it changes from one frame to the next:
// another current chip (or none), a view, a current chip or a row of chips of another width
// (the current title changed, a tab came or went). Between such changes the wheel and the hints
// scroll freely, and the strip never pulls the chip back.
struct StripWatch {
    std::optional<std::uint64_t> current;
    float view = 0, chip = 0, chips = 0;
    bool operator==(const StripWatch&) const = default;
};

// What the strip keeps from one frame to the next: its scroll, and what it last brought into view.
struct StripMemory {
    float scroll = 0;
    std::optional<StripWatch> watch;
};

// The 16 × 16 close box of a chip, centred 12 px in from its right end.
gui::Rect chip_close_box(const gui::Rect& chip);

// Edges included, unlike gui::Rect::contains.
bool inside_or_on(const gui::Rect& r, float x, float y);

}  // namespace app
