/*
 * Paints the visible rows into a draw list split into three channels, so backgrounds, the
 * selection and the text with its lines stack in that order whatever order they are added in.
 * RowPainter walks each row in visual column order, reordering rows with right-to-left characters
 * through bidi, and gets each cell's colours from StyleCache. Backgrounds, selection, underlines
 * and strike lines go into Spans that merge neighbouring cells of one colour; glyphs exactly one
 * cell wide go into a TextRun drawn with one AddText, and the others are drawn one by one as
 * textured quads from the glyph cache. Every span and run is flushed at the end of each row.
 */
#include "term/painter.h"

#include <cmath>
#include <string>
#include <vector>

#include "bidi/bidi.h"
#include "term/compose.h"
#include "gui/glyph_cache.h"
#include "gui/glyph_slots.h"
#include "utf8_text/utf8_text.h"

namespace term {

namespace {

// The values are channel indices: after ChannelsMerge channel 0 lies under 1, and 1 under 2.
enum Channel { kBackground = 0, kSelection = 1, kForeground = 2 };

// Rectangles (or lines) of one colour over neighbouring cells of a row, drawn as one.
class Span {
public:
    Span(ImDrawList* dl, Channel channel) : dl_(dl), channel_(channel) {}
    // The y range is not compared: each row flushes its spans before the next row starts, so an
    // open span always lies on one row.
    void add(float x0, float x1, ImU32 color, float y0, float y1) {
        if (open_ && color == color_ && std::fabs(x0 - x1_) < 0.5f) {
            x1_ = x1;
            return;
        }
        flush();
        open_ = true;
        x0_ = x0, x1_ = x1, y0_ = y0, y1_ = y1, color_ = color;
    }
    void flush() {
        if (!open_) return;
        dl_->ChannelsSetCurrent(channel_);
        dl_->AddRectFilled(ImVec2(x0_, y0_), ImVec2(x1_, y1_), color_);
        open_ = false;
    }

private:
    ImDrawList* dl_;
    Channel channel_;
    bool open_ = false;
    float x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    ImU32 color_ = 0;
};

// Consecutive characters of one colour whose glyphs are exactly one cell wide: one AddText.
class TextRun {
public:
    TextRun(ImDrawList* dl, const PaintParams& s, std::string& buffer) : dl_(dl), s_(s), text_(buffer) {}
    // A run continues where the next cell would fall: a run starting at x 100 with 3 characters
    // and cell width 8 continues at x 124, within half a pixel.
    bool continues_at(float x) const { return open_ && std::fabs(x - (x0_ + s_.cell_width * float(count_))) < 0.5f; }
    void add(float x, float y, char32_t c, ImU32 color) {
        // A different position or colour ends the current run and starts a new one at this cell.
        if (!(continues_at(x) && color == color_)) {
            flush();
            open_ = true;
            x0_ = x, y_ = y, color_ = color, count_ = 0;
            text_.clear();
        }
        // ASCII goes in as one byte; other characters are appended as UTF-8.
        if (c < 0x80)
            text_ += char(c);
        else
            utf8_text::append(text_, c);
        ++count_;
    }
    // A blank paints nothing: it joins whatever run it follows, whatever its colour.
    void add_blank(float x) {
        // A blank outside an open run closes nothing new and opens nothing, so runs never start
        // with blanks.
        if (!continues_at(x)) return flush();
        text_ += ' ';
        ++count_;
    }
    void flush() {
        if (!open_) return;
        open_ = false;
        // Trailing blanks are trimmed, so "ab  " draws only "ab" and a run of blanks alone draws
        // nothing.
        size_t end = text_.find_last_not_of(' ');
        if (end == std::string::npos) return;
        dl_->ChannelsSetCurrent(kForeground);
        // One AddText places the characters correctly only because each one's advance equals the
        // cell width.
        dl_->AddText(s_.font, s_.font_size, ImVec2(x0_, y_), color_, text_.data(), text_.data() + end + 1);
    }

private:
    ImDrawList* dl_;
    const PaintParams& s_;
    std::string& text_;
    bool open_ = false;
    float x0_ = 0, y_ = 0;
    ImU32 color_ = 0;
    int count_ = 0;
};

// Neighbouring cells mostly share their colours: resolve a style once, not once per cell.
class StyleCache {
public:
    struct Resolved {
        ImU32 fg = 0, bg = 0;
        bool has_bg = false;
    };
    explicit StyleCache(const Palette& palette) : palette_(palette) {}
    const Resolved& of(const Cell& cell) {
        // Only bold, dim and inverse are part of the key: cells differing in other attributes
        // share the cached colours.
        uint16_t attrs = cell.attrs() & (kBold | kDim | kInverse);
        // The returned reference is overwritten by the next call of of(), so callers use it before
        // asking for another cell.
        if (valid_ && cell.fg == fg_ && cell.bg == bg_ && attrs == attrs_) return last_;
        valid_ = true;
        fg_ = cell.fg, bg_ = cell.bg, attrs_ = attrs;
        CellColors c = cell_colors(cell, palette_);
        last_ = {c.fg.to_imgui(), c.bg.to_imgui(), c.has_bg};
        return last_;
    }

private:
    const Palette& palette_;
    bool valid_ = false;
    Color fg_, bg_;
    uint16_t attrs_ = 0;
    Resolved last_;
};

struct RowOrder {
    bool reordered = false;
    std::u32string chars;
    bidi::VisualOrder visual;
};

class RowPainter {
public:
    RowPainter(ImDrawList* dl, const PaintParams& s, std::string& buffer)
        : dl_(dl),
          s_(s),
          scale_(s.font_size / s.font->FontSize),
          text_y_(std::floor((s.cell_height - s.font_size) / 2)),
          backgrounds_(dl, kBackground),
          selection_(dl, kSelection),
          underlines_(dl, kForeground),
          strikes_(dl, kForeground),
          run_(dl, s, buffer),
          styles_(*s.palette),
          selection_color_(s.palette->selection.to_imgui()),
          glyphs_(gui::GlyphCache::of_current()) {
        // Deciding once per painter which ASCII glyphs fit a cell spares the glyph cache lookup
        // for most characters.
        for (char32_t c = 0; c < 0x80; ++c) ascii_fits_[c] = fits_cell(s.font->FindGlyphNoFallback(ImWchar(c)));
    }

    void paint(const Screen& screen, uint16_t r) {
        RowView v = screen.row(r);
        float y = s_.origin.y + float(r) * s_.cell_height;
        bool selected_row = s_.selection && s_.selection->start.row <= r && r <= s_.selection->end.row;
        // Cells past the stored ones are blank: only a selection shows on them.
        uint16_t count = std::min(v.count, s_.cols);
        // Unselected rows stop at the stored cells, selected rows go to the last column: with 10
        // stored cells of 80, the loop runs 10 or 80 times.
        uint16_t limit = selected_row ? s_.cols : count;
        const RowOrder& order = order_of(screen, v, count);
        for (uint16_t p = 0; p < limit; ++p) {
            // p is the visual column and decides x; index is the logical cell, used for the cell's
            // content and the selection test.
            uint16_t index = order.reordered ? uint16_t(order.visual.order[p]) : p;
            Cell cell = index < count ? v.cells[index] : Cell{};
            // The right half of a wide character is skipped; its left half is drawn two cells wide
            // over it.
            if (cell.has(kWideRight)) continue;
            float x = s_.origin.x + float(p) * s_.cell_width;
            float width = s_.cell_width * (cell.has(kWide) ? 2.0f : 1.0f);
            const StyleCache::Resolved& colors = styles_.of(cell);
            // A cell without its own background closes the open span, leaving the default
            // background to show.
            if (colors.has_bg)
                backgrounds_.add(x, x + width + 0.5f, colors.bg, y, y + s_.cell_height);
            else
                backgrounds_.flush();
            if (selected_row && s_.selection->contains(r, index))
                selection_.add(x, x + width, selection_color_, y, y + s_.cell_height);
            char32_t ch = screen.base(cell);
            // An odd embedding level marks a character shown right to left, so its bracket is
            // drawn in its mirrored form.
            if (order.reordered && order.visual.levels[index] % 2) ch = bidi::mirrored_bracket(ch);
            ImU32 fg = colors.fg;
            if (cell.has(kMarks))
                draw_cluster(ch, screen.marks(cell), cell.has(kWide), x, y, width, fg);
            else
                draw_char(ch, cell.has(kWide), x, y, width, fg);
            // The underline is a one-pixel line two pixels above the bottom of the cell.
            if (cell.has(kUnderline)) underlines_.add(x, x + width, fg, y + s_.cell_height - 2, y + s_.cell_height - 1);
            if (cell.has(kStrike)) {
                float mid = y + std::floor(s_.cell_height / 2);
                strikes_.add(x, x + width, fg, mid, mid + 1);
            }
        }
        // Everything open is drawn at the end of the row, so nothing merges with the next row.
        backgrounds_.flush();
        selection_.flush();
        underlines_.flush();
        strikes_.flush();
        run_.flush();
    }

private:
    // Only when right-to-left display is on and the row holds a right-to-left character; order_ is
    // reused between rows and its flag is reset on each call.
    const RowOrder& order_of(const Screen& screen, const RowView& v, uint16_t count) {
        order_.reordered = false;
        if (!s_.right_to_left) return order_;
        bool any = false;
        for (uint16_t c = 0; c < count && !any; ++c) any = bidi::is_rtl(screen.base(v.cells[c]));
        if (!any) return order_;
        // chars spans every column, with blanks for empty cells, right halves and columns past the
        // stored cells, so the visual order covers every column the paint loop asks for.
        order_.chars.assign(s_.cols, U' ');
        for (uint16_t c = 0; c < count; ++c)
            if (char32_t ch = screen.base(v.cells[c]); ch && !v.cells[c].has(kWideRight)) order_.chars[c] = ch;
        order_.visual = bidi::visual_order(order_.chars, false);
        order_.reordered = true;
        return order_;
    }

    // A glyph exactly one cell wide can join a run.
    bool fits_cell(const ImFontGlyph* glyph) const {
        // A glyph fits only when its scaled advance matches the cell width within a hundredth of a
        // pixel.
        return glyph && std::fabs(glyph->AdvanceX * scale_ - s_.cell_width) < 0.01f;
    }
    bool fits_cell(const gui::DrawGlyph& glyph) const { return std::fabs(glyph.advance * scale_ - s_.cell_width) < 0.01f; }

    void draw_char(char32_t ch, bool wide, float x, float y, float width, ImU32 color) {
        // Empty cells and spaces draw nothing but let an open run go on across them.
        if (ch == 0 || ch == U' ') return run_.add_blank(x);
        if (ch < 0x80 && ascii_fits_[ch]) return run_.add(x, y + text_y_, ch, color);
        gui::DrawGlyph glyph;
        const int cells = wide ? 2 : 1;
        gui::GlyphState state = glyphs_.find(s_.font, ch, glyph, cells);
        // A non-ASCII glyph joins the run only when it is ready, needs no slot, is not wide and is
        // exactly one cell wide.
        if (state == gui::GlyphState::Ready && !gui::needs_slot(ch) && !wide && fits_cell(glyph))
            return run_.add(x, y + text_y_, ch, color);
        // Wider or narrower glyphs, and missing ones, are drawn alone, centred in their cells.
        run_.flush();
        // A missing glyph is looked up once more as the character glyph_substitute gives for it.
        if (state == gui::GlyphState::Missing) {
            ch = glyph_substitute(ch);
            state = glyphs_.find(s_.font, ch, glyph, cells);
        }
        // A glyph still being made leaves its cell empty for a frame or two.
        if (state != gui::GlyphState::Ready || !glyph.visible) return;
        // A glyph wider than its cells (an emoji from a proportional face) is shrunk to fit.
        float scale = scale_;
        // A glyph wider than its cells is shrunk: advance 20 at scale 1 in an 8-wide cell gets
        // scale 0.4.
        if (glyph.advance * scale > width && glyph.advance > 0) scale = width / glyph.advance;
        // left centres the glyph in its cells on a whole pixel; top moves down by half the height
        // lost to shrinking, e.g. 3.25 for font 13 at half scale.
        float left = std::round(x + (width - glyph.advance * scale) / 2);
        float top = y + text_y_ + (s_.font_size - s_.font_size * scale / scale_) / 2;
        dl_->ChannelsSetCurrent(kForeground);
        // One quad needs 6 indices and 4 vertices reserved before PrimRectUV writes them.
        dl_->PrimReserve(6, 4);
        dl_->PrimRectUV(ImVec2(left + glyph.x0 * scale, top + glyph.y0 * scale),
                        ImVec2(left + glyph.x1 * scale, top + glyph.y1 * scale), ImVec2(glyph.u0, glyph.v0),
                        ImVec2(glyph.u1, glyph.v1), color);
    }

    // A character with combining marks: the precomposed character where the font has one, else
    // the marks drawn over the base in its cell.
    void draw_cluster(char32_t base, std::u32string_view marks, bool wide, float x, float y, float width,
                      ImU32 color) {
        // If the font lacks the precomposed character, the original base is drawn with all of its
        // marks instead.
        Composed composed = compose(base, marks);
        if (composed.base != base) {
            gui::DrawGlyph glyph;
            if (glyphs_.find(s_.font, composed.base, glyph) == gui::GlyphState::Missing)
                composed = {base, marks};
        }
        draw_char(composed.base, wide, x, y, width, color);
        // Marks left after composing are drawn over the base in the same cells.
        for (char32_t mark : composed.rest) draw_mark(mark, x, y, width, color);
    }

    // A mark's ink is centred on its cell, at the height its font puts it.
    void draw_mark(char32_t mark, float x, float y, float width, ImU32 color) {
        gui::DrawGlyph glyph;
        if (glyphs_.find(s_.font, mark, glyph) != gui::GlyphState::Ready || !glyph.visible) return;
        // The mark is centred by its ink width (x1 - x0), not its advance.
        float ink = (glyph.x1 - glyph.x0) * scale_;
        float left = std::round(x + (width - ink) / 2);
        float top = y + text_y_;
        dl_->ChannelsSetCurrent(kForeground);
        dl_->PrimReserve(6, 4);
        dl_->PrimRectUV(ImVec2(left, top + glyph.y0 * scale_), ImVec2(left + ink, top + glyph.y1 * scale_),
                        ImVec2(glyph.u0, glyph.v0), ImVec2(glyph.u1, glyph.v1), color);
    }

    ImDrawList* dl_;
    const PaintParams& s_;
    float scale_;
    float text_y_;
    Span backgrounds_, selection_, underlines_, strikes_;
    TextRun run_;
    StyleCache styles_;
    ImU32 selection_color_;
    gui::GlyphCache& glyphs_;
    bool ascii_fits_[0x80];
    RowOrder order_;
};

}  // namespace

// Maps a few characters to others to draw in their place; every other character gets U+FFFD, the
// replacement character.
char32_t glyph_substitute(char32_t c) {
    switch (c) {
        case 0x23BF:
            return 0x2514;
        case 0x23F5:
            return 0x25B8;
        case 0x23F8:
            return 0x2016;
        case 0x23FA:
            return 0x25CF;
        case 0x25B6:
            return 0x25B8;
        case 0x25CF:
            return 0x25CF;
        case 0x2722:
        case 0x2733:
        case 0x273B:
        case 0x273D:
            return U'*';
        default:
            return 0xFFFD;
    }
}

void paint_rows(ImDrawList* dl, const Screen& screen, const PaintParams& params) {
    // Without a font or palette nothing is painted and the draw list is not split.
    if (!params.font || !params.palette) return;
    // One buffer for the text of every run, kept between frames.
    static thread_local std::string run_text;
    // Three channels, one per Channel value; they are merged once every row is painted.
    dl->ChannelsSplit(3);
    RowPainter painter(dl, params, run_text);
    // Only rows both requested and present on the screen are painted.
    uint16_t rows = std::min(params.rows, screen.rows());
    for (uint16_t r = 0; r < rows; ++r) painter.paint(screen, r);
    dl->ChannelsMerge();
}

}  // namespace term
