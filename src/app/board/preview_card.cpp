/*
 * Draws an agent tab's card at small zooms as a cheap preview: a header band with a status dot and
 * an elided title, above the last lines of the terminal's screen text in a small monospace face.
 * preview_lines turns the screen text into those lines, while preview_line_count and
 * preview_line_chars size them from the card's rectangle using the same numbers preview_card draws
 * with: rows from 37 points down at a 9-point pitch, and 8 points of inset on each side. The whole
 * card is covered by one invisible button added after the drawing, so a click anywhere on it
 * returns true.
 */
#include "app/board/preview_card.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/status_color.h"
#include "bidi/bidi.h"
#include "gui/focus.h"
#include "painters/painters.h"
#include "term/terminal.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace app::board {

namespace {

bool is_white(char32_t c) { return utf8_text::is_white_space(c); }

}  // namespace

std::vector<std::string> preview_lines(std::string_view screen, std::size_t count, std::size_t chars) {
    // The text is decoded to UTF-32 so that cutting to `chars` counts code points rather than
    // bytes.
    std::vector<std::u32string> lines;
    std::u32string all = utf8_text::decode(screen);
    std::size_t start = 0;
    // Testing with <= lets the piece after the last newline (or the whole text, when there is
    // none) be read. Empty pieces are dropped, so `count` counts only non-blank lines.
    while (start <= all.size()) {
        std::size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        std::u32string line = all.substr(start, end - start);
        while (!line.empty() && is_white(line.back())) line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    // The last `count` lines are kept: 10 lines with count 3 start at index 7.
    std::size_t first = lines.size() > count ? lines.size() - count : 0;
    std::vector<std::string> out;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::u32string& line = lines[i];
        // The line is cut without an ellipsis.
        if (line.size() > chars) line.resize(chars);
        for (char32_t& c : line)
            if (c == U'\u25C9' || c == U'\u25CB' || c == U'\u25CF' || c == U'\u23FA') c = U'\u2022';
        out.push_back(utf8_text::encode(line));
    }
    return out;
}

std::size_t preview_line_count(float height) {
    // Height 100 gives floor(59 / 9) = 6 lines; any card shorter than 50 points still gets 1.
    float n = std::floor((height - 41) / 9);
    return n >= 1 ? std::size_t(n) : 1;
}

// Width 200 gives floor(184 / 4.4) = 41 characters, and never fewer than 4.
std::size_t preview_line_chars(float width) { return std::size_t(std::floor(std::max((width - 16) / 4.4f, 4.0f))); }

bool preview_card(const gui::Rect& r, const Tab& tab, TabStatus status, const theme::Theme& t, bool focused) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float W = r.width();
    dl->PushClipRect({r.x0 - 2, r.y0 - 2}, {r.x1 + 2, r.y1 + 2}, true);
    theme::fill_rect(dl, r, t.term_bg, 8);
    // A focused card gets a 2-point accent outline instead of the 1-point border.
    if (focused)
        theme::outline_rect(dl, r, t.accent, 8, 2);
    else
        theme::outline_rect(dl, r, t.border, 8, 1);
    // The header band is inset 1 point and 29 points tall. Its top corners are rounded 7 so they
    // sit inside the card's radius-8 outline.
    dl->AddRectFilled({r.x0 + 1, r.y0 + 1}, {r.x1 - 1, r.y0 + 30}, t.surface.to_imgui(), 7,
                      ImDrawFlags_RoundCornersTop);
    dl->AddCircleFilled({r.x0 + 14, r.y0 + 15.5f}, 4, status_color(t, status).to_imgui());
    // The title's character budget is (W − 40) / 7.5, but at least 4.
    std::size_t title_chars = std::size_t(std::floor(std::max((W - 40) / 7.5f, 4.0f)));
    theme::text(dl, {r.x0 + 26, r.y0 + 15.5f}, theme::Align::Left,
                elide(bidi::display_string(tab.display_title()), title_chars), 12.5f, t.text);
    if (tab.terminal) {
        tab.terminal->mark_shown();
        auto lines = preview_lines(tab.terminal->screen_text(), preview_line_count(r.height()), preview_line_chars(W));
        for (std::size_t i = 0; i < lines.size(); ++i)
            // theme::text centres vertically: put the line's centre 3.75 points below its top.
            theme::text(dl, {r.x0 + 8, r.y0 + 37 + float(i) * 9 + 3.75f}, theme::Align::Left, lines[i], 7.5f,
                        t.text_dim, gui::Family::Monospace);
    }
    dl->PopClipRect();
    // The button is added after PopClipRect and covers the whole card. Its size is kept positive,
    // because ImGui gives a zero size a special meaning.
    ImGui::SetCursorScreenPos({r.x0, r.y0});
    bool clicked = ImGui::InvisibleButton(gui::widget_id("card-preview", tab.id).c_str(),
                                          {std::max(W, 1.0f), std::max(r.height(), 1.0f)});
    return clicked;
}

}  // namespace app::board
