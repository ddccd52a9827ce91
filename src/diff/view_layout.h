#pragma once
// Where the changes window puts its parts, computed from the window's content area alone, so
// the drawing code and the screenshot checks agree on every rectangle.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gui/layout.h"

namespace diff {

inline constexpr float kHeaderHeight = 52;
inline constexpr float kFileBarHeight = 40;
inline constexpr float kFileRowHeight = 38;
inline constexpr float kFilterHeight = 28;
inline constexpr float kDiffRowHeight = 19;

struct ChangesLayout {
    gui::Rect window;      // the modal
    gui::Rect header;      // its top 52 points; the rule runs along its bottom
    gui::Rect close;       // ✕, 28 × 28
    gui::Rect refresh;     // ⟳, 28 × 28
    gui::Rect body;        // below the header
    gui::Rect list;        // the file list at the right edge, with its 1-point separator at x0
    gui::Rect list_panel;  // the list inset by 10
    gui::Rect filter;      // the filter field at the top of the panel
    gui::Rect files;       // the scrolled list of files, 6 below the field
    gui::Rect pane;        // the selected file, left of the separator
    gui::Rect bar;         // the pane's header bar, 40 high
    gui::Rect open;        // "Open in editor", 116 × 24
    gui::Rect rows;        // the scrolled rows below the bar

    // The hit square of palette swatch `index` (entry 0 leftmost), 22 × 22.
    gui::Rect swatch(std::size_t index) const;
    // File row `index` of the list while it is not scrolled.
    gui::Rect file_row(std::size_t index) const;
};

// Content less 48 points each way but at least 560 × 400, centred in the content.
ChangesLayout changes_layout(const gui::Rect& content);

// The rows view's columns for a file: digits D, the number column and the gutter.
struct RowColumns {
    float cw = 6;         // width of one monospace character
    std::uint32_t d = 4;  // digits of the number columns
    float number = 0;     // D × cw + 8
    float gutter = 0;     // two number columns + 18
    float content = 0;    // width of every row
};

RowColumns row_columns(float char_width, std::size_t row_count, std::size_t longest_line_chars, float pane_width);

// Number of decimal digits of a number (1 for 0).
std::uint32_t digits(std::uint32_t n);

// The text as it fits `width` when measured by `measure`: unchanged when it fits, otherwise "…"
// followed by its end, dropping whole characters from the front; "…" alone when nothing fits.
std::string clip(float width, std::string_view text, const std::function<float(std::string_view)>& measure);

}  // namespace diff
