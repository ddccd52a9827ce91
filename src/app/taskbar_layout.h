#pragma once
// The taskbar's geometry and words, worked out apart from drawing them: where each button goes,
// how many characters a label holds, the clock and the hover texts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tab.h"
#include "gui/layout.h"

namespace app {

inline constexpr float kTaskGap = 3.0f;         // between two buttons
inline constexpr float kCharWidth = 7.0f;       // labels are estimated, whatever the font
inline constexpr float kStartRightRoom = 82.0f;  // the start button's corner of the strip
inline constexpr float kStartLabelLeft = 27.0f;  // the shortcut label's left edge in the start button

struct TaskbarWidths {
    float project = 0, tab = 0;
};
// Project and tab button widths for `open` open projects and `tabs` tabs of the active one.
TaskbarWidths taskbar_widths(float avail, std::size_t open, std::size_t tabs);

// How many characters a label may hold on a button `width` wide with `reserved` px taken.
std::size_t label_chars(float width, float reserved);

struct TaskButton {
    std::size_t project = 0;            // index in the main struct's projects
    std::optional<std::size_t> tab;     // index in that project's tabs; none: the project button
    gui::Rect rect;
};

struct TaskbarLayout {
    gui::Rect start;
    float separator_x = 0;
    gui::Rect tray;
    TaskbarWidths widths;
    std::vector<TaskButton> buttons;  // in drawing order; what crosses the end is left out
    std::optional<gui::Rect> plate;   // around the active project's group
};

// The start button's width: 76 in the retro skin, else 58 or what the shortcut's label needs
// ("Super+K" is longer than the one glyph the button was made for).
float start_button_width(bool retro, float shortcut_label_width);

// `open`: the indexes of the open projects in order; `tabs`: the active project's tab count.
TaskbarLayout taskbar_layout(const gui::Rect& bar, float start_width, const std::vector<std::size_t>& open,
                             std::size_t active, std::size_t tabs);

enum class Indicator { None, Attention, Working, Unseen };
struct TabSignal {
    TabStatus status = TabStatus::NotStarted;
    bool unseen_finish = false;
};
// Asking beats working, which beats a finish not seen yet.
Indicator project_indicator(const std::vector<TabSignal>& tabs);

// "12:05 AM": the hour on a 12-hour dial without a leading zero.
std::string clock_text(int hour, int minute);
// The local time of a wall-clock instant, as clock_text writes it.
std::string clock_text_at(std::uint64_t ms);

std::string project_hover(std::string_view name, std::size_t tabs);
std::string working_hover(std::size_t working);

}  // namespace app
