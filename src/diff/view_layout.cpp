/*
 * Computes every rectangle of the changes window from the content area alone. changes_layout
 * splits the window into a header, a file list on the right and a pane on the left, and the two
 * methods place items inside those regions. row_columns sizes the number columns and the row width
 * for a file, with digits as its helper. clip shortens a label from the front to fit a width.
 */
#include "diff/view_layout.h"

#include <algorithm>
#include <vector>

#include "utf8_text/utf8_text.h"

namespace diff {

namespace {

gui::Rect centred(float cx, float cy, float w, float h) { return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }

}  // namespace

gui::Rect ChangesLayout::swatch(std::size_t index) const {
    // Index 0 is 176 from the right edge, and each later index is 26 closer. Indices of 3 or more
    // all share the 98 position.
    const float from_right = 98 + 26 * float(3 - std::min<std::size_t>(index, 3));
    return centred(window.x1 - from_right, header.y0 + kHeaderHeight / 2, 22, 22);
}

gui::Rect ChangesLayout::file_row(std::size_t index) const {
    const float top = files.y0 + float(index) * kFileRowHeight;
    return {files.x0, top, files.x1, top + kFileRowHeight};
}

ChangesLayout changes_layout(const gui::Rect& content) {
    ChangesLayout l;
    // Example: content 1,000 × 700 gives a window of 952 × 652, centred with 24 points on each
    // side.
    const float w = std::max(560.0f, content.width() - 48), h = std::max(400.0f, content.height() - 48);
    const float x0 = (content.x0 + content.x1 - w) / 2, y0 = (content.y0 + content.y1 - h) / 2;
    l.window = {x0, y0, x0 + w, y0 + h};
    l.header = {x0, y0, x0 + w, y0 + kHeaderHeight};
    const float mid = y0 + kHeaderHeight / 2;
    l.close = centred(l.window.x1 - 26, mid, 28, 28);
    l.refresh = centred(l.window.x1 - 62, mid, 28, 28);
    l.body = {x0, l.header.y1, l.window.x1, l.window.y1};

    // Example: w = 952 gives 266.56, inside the 220..360 clamp.
    const float list_w = std::clamp(0.28f * w, 220.0f, 360.0f);
    l.list = {l.window.x1 - list_w, l.body.y0, l.window.x1, l.window.y1};
    l.list_panel = l.list.shrunk(10);
    l.filter = {l.list_panel.x0, l.list_panel.y0, l.list_panel.x1, l.list_panel.y0 + kFilterHeight};
    // The max keeps the file list from getting a negative height when the panel is shorter than
    // the filter.
    l.files = {l.list_panel.x0, l.filter.y1 + 6, l.list_panel.x1, std::max(l.filter.y1 + 6, l.list_panel.y1)};

    l.pane = {x0, l.body.y0, l.list.x0, l.window.y1};
    l.bar = {x0, l.body.y0, l.list.x0, l.body.y0 + kFileBarHeight};
    const float bar_mid = (l.bar.y0 + l.bar.y1) / 2;
    // The button sits 12 points left of the list separator and is vertically centred in the bar.
    l.open = {l.list.x0 - 128, bar_mid - 12, l.list.x0 - 128 + 116, bar_mid + 12};
    l.rows = {x0, l.bar.y1, l.list.x0, l.window.y1};
    return l;
}

RowColumns row_columns(float char_width, std::size_t row_count, std::size_t longest_line_chars, float pane_width) {
    RowColumns c;
    c.cw = std::max(6.0f, char_width);
    // Adding 1,000 keeps at least 4 digits. Example: 500 rows gives 1,500, so 4 digits; 9,500 rows
    // gives 10,500, so 5.
    const std::size_t n = row_count + 1000;
    c.d = digits(n > UINT32_MAX ? UINT32_MAX : std::uint32_t(n));
    c.number = float(c.d) * c.cw + 8;
    c.gutter = 2 * c.number + 18;
    // Rows are at least as wide as the pane less 14. A long line widens them, and the child window
    // then scrolls horizontally.
    c.content = std::max(float(longest_line_chars) * c.cw + c.gutter + 56, pane_width - 14);
    return c;
}

std::uint32_t digits(std::uint32_t n) {
    std::uint32_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

std::string clip(float width, std::string_view text, const std::function<float(std::string_view)>& measure) {
    if (measure(text) <= width) return std::string(text);
    // Start offsets of the characters after the first; a later start is never wider, so search.
    std::vector<std::size_t> starts;
    // Every character boundary except 0 is collected; cutting at 0 would just be the whole text.
    for (std::size_t pos = 0; pos < text.size();) {
        utf8_text::next(text, pos);
        if (pos < text.size()) starts.push_back(pos);
    }
    auto candidate = [&](std::size_t i) { return "\u2026" + std::string(text.substr(starts[i])); };
    // This relies on a later cut never being wider. The search finds the earliest cut that fits,
    // so the most text is kept.
    std::size_t lo = 0, hi = starts.size();  // the first fitting index lies in [lo, hi]
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (measure(candidate(mid)) <= width)
            hi = mid;
        else
            lo = mid + 1;
    }
    // When even the last character with "…" does not fit, or the text has one character, only "…"
    // is returned.
    return lo < starts.size() ? candidate(lo) : "\u2026";
}

}  // namespace diff
