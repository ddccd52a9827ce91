#include "rich_text/rich_text.h"

#include <algorithm>

#include "bidi/bidi.h"
#include "gui/glyph_cache.h"
#include "utf8_text/utf8_text.h"

namespace app::board {

namespace {

struct Char {
    char32_t c;
    std::uint32_t style;
    float advance;
};

bool breaks_after(char32_t c) { return c == U' ' || c == U'\t'; }

// Per-character advances add up to ImGui's own measure of the string: it has no kerning.
float advance_of(const ImFont* font, float scale, char32_t c) {
    if (!font) return 0;
    float a = c < char32_t(font->IndexAdvanceX.Size) ? font->IndexAdvanceX[int(c)] : font->FallbackAdvanceX;
    return a * scale;
}

std::vector<Char> chars_of(const std::vector<Run>& runs) {
    std::vector<Char> out;
    auto& fonts = gui::Fonts::of_current();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunStyle& s = runs[r].style;
        ImFont* font = fonts.get(s.family, s.size);
        float scale = font && font->FontSize > 0 ? s.size / font->FontSize : 1.0f;
        const std::string& text = runs[r].text;
        // Measured letters a face gets on first use: asked for now, so the next layout is exact.
        if (font) gui::GlyphCache::of_current().want(font, text);
        for (std::size_t pos = 0; pos < text.size();) {
            char32_t c = utf8_text::next(text, pos);
            // Control characters other than tab and line feed draw as nothing useful and some end
            // ImGui's text; a line feed ends a line and is never drawn.
            if ((c < 0x20 && c != U'\t' && c != U'\n') || c == 0x7F) continue;
            out.push_back({c, std::uint32_t(r), advance_of(font, scale, c)});
        }
    }
    return out;
}

// One line of characters [begin, end): display order, then pieces of one style each.
Line place(const std::vector<Char>& chars, std::size_t begin, std::size_t end) {
    std::vector<std::uint32_t> order(end - begin);
    std::vector<bool> mirrored(end - begin, false);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
    bool rtl = std::any_of(chars.begin() + std::ptrdiff_t(begin), chars.begin() + std::ptrdiff_t(end),
                           [](const Char& ch) { return bidi::is_rtl(ch.c); });
    if (rtl) {
        std::u32string text;
        text.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) text += chars[i].c;
        bidi::VisualOrder v = bidi::visual_order(text, std::nullopt);
        order = v.order;
        for (std::size_t i = 0; i < order.size(); ++i) mirrored[i] = v.levels[order[i]] % 2 == 1;
    }
    Line line;
    float x = 0;
    for (std::size_t v = 0; v < order.size(); ++v) {
        const Char& ch = chars[begin + order[v]];
        if (line.pieces.empty() || line.pieces.back().style != ch.style)
            line.pieces.push_back({.text = {}, .style = ch.style, .x = x, .width = 0});
        utf8_text::append(line.pieces.back().text, mirrored[v] ? bidi::mirrored_bracket(ch.c) : ch.c);
        line.pieces.back().width += ch.advance;
        x += ch.advance;
    }
    return line;
}

// Breaks characters [begin, n) into lines no wider than `wrap`, appended to `ranges`; spaces
// where a line breaks belong to neither line.
void wrap_lines(const std::vector<Char>& chars, std::size_t begin, std::size_t n, float wrap,
                std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::size_t start = begin, i = begin;
    float x = 0;
    while (i < n) {
        std::size_t s = i;
        float sw = 0;
        while (s < n && breaks_after(chars[s].c)) sw += chars[s++].advance;
        std::size_t e = s;
        float ww = 0;
        while (e < n && !breaks_after(chars[e].c)) ww += chars[e++].advance;
        if (s == e) break;  // trailing spaces: nothing to show, no line of their own
        if (x > 0 && x + sw + ww > wrap && i > start) {
            ranges.emplace_back(start, i);
            start = i = s;
            x = 0;
            continue;
        }
        x += sw;
        i = s;
        if (x + ww <= wrap) {
            x += ww;
            i = e;
            continue;
        }
        if (x > 0 && ww <= wrap) {  // indentation leaves no room: the word starts the next line
            ranges.emplace_back(start, s);
            start = s;
            x = 0;
            continue;
        }
        // A word wider than a line: cut between characters, at least one per line.
        for (; i < e; ++i) {
            if (x > 0 && x + chars[i].advance > wrap) {
                ranges.emplace_back(start, i);
                start = i;
                x = 0;
            }
            x += chars[i].advance;
        }
    }
    ranges.emplace_back(start, n);
}

}  // namespace

Paragraph lay_out(const std::vector<Run>& runs, float wrap_width) {
    Paragraph p;
    for (const Run& r : runs) p.styles.push_back(r.style);
    const float wrap = std::max(wrap_width, 1.0f);
    std::vector<Char> chars = chars_of(runs);

    // Each line of the text as written, wrapped on its own; the line feeds belong to no line.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t begin = 0;;) {
        std::size_t end = begin;
        while (end < chars.size() && chars[end].c != U'\n') ++end;
        wrap_lines(chars, begin, end, wrap, ranges);
        if (end == chars.size()) break;
        begin = end + 1;
    }

    float first_size = runs.empty() ? 13.0f : runs.front().style.size;
    float y = 0;
    for (auto [b, e] : ranges) {
        Line line = place(chars, b, e);
        float h = 0;
        for (std::size_t k = b; k < e; ++k) h = std::max(h, p.styles[chars[k].style].size);
        line.y = y;
        line.height = h > 0 ? h : first_size;
        y += line.height;
        if (!line.pieces.empty()) p.width = std::max(p.width, line.pieces.back().x + line.pieces.back().width);
        p.lines.push_back(std::move(line));
    }
    p.height = y;
    return p;
}

void draw(ImDrawList* dl, ImVec2 origin, const Paragraph& p) {
    auto& fonts = gui::Fonts::of_current();
    for (const Line& line : p.lines) {
        for (const Piece& piece : line.pieces) {
            const RunStyle& s = p.styles[piece.style];
            // Smaller runs (inline code) sit on the line's bottom, near the larger text's baseline.
            ImVec2 at(origin.x + piece.x, origin.y + line.y + (line.height - s.size));
            if (s.background)
                dl->AddRectFilled(ImVec2(at.x - 1, at.y), ImVec2(at.x + piece.width + 1, at.y + s.size),
                                  s.background->to_imgui(), 3.0f);
            ImFont* font = fonts.get(s.family, s.size);
            if (!font) continue;
            gui::GlyphCache::of_current().want(font, piece.text);
            const char* b = piece.text.data();
            const char* e = b + piece.text.size();
            dl->AddText(font, s.size, at, s.color.to_imgui(), b, e);
            // No bold face is loaded: the same glyphs again, a fraction of a pixel to the right.
            if (s.bold)
                dl->AddText(font, s.size, ImVec2(at.x + std::max(0.5f, s.size / 24), at.y), s.color.to_imgui(), b, e);
        }
    }
}

void label(const std::vector<Run>& runs, float wrap_width) {
    Paragraph p = lay_out(runs, wrap_width);
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(p.width, p.height));
    if (ImGui::IsItemVisible()) draw(ImGui::GetWindowDrawList(), at, p);
}

}  // namespace app::board
