/*
 * Measures and draws UTF-8 text for ImGui, taking out characters above U+FFFF. Text without a byte
 * of 0xF0 or more goes to ImGui whole; otherwise walk cuts it into runs ImGui can handle and
 * single astral characters, and each callback returns its width so the pen moves on. Astral glyphs
 * come from the current glyph cache, scaled from the font's base size; a glyph that is not ready
 * is measured and drawn as the font's fallback character.
 */
#include "gui/astral_text.h"

#include <algorithm>
#include <cfloat>

#include "gui/glyph_cache.h"
#include "utf8_text/utf8_text.h"

namespace gui {

namespace {

// A byte of 0xF0 or more can only lead a four-byte sequence, which holds a code point above
// U+FFFF, so this finds them without decoding.
bool has_astral(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xF0; });
}

// Walks the text as runs ImGui can draw and single astral characters, with their pen positions.
template <typename Run, typename Astral>
float walk(std::string_view text, Run run, Astral astral) {
    float x = 0;
    std::size_t start = 0, pos = 0;
    while (pos < text.size()) {
        std::size_t at = pos;
        char32_t c = utf8_text::next(text, pos);
        // Characters up to U+FFFF stay in the current run; a run is cut only before an astral
        // character.
        if (c <= 0xFFFF) continue;
        if (at > start) x += run(x, text.substr(start, at - start));
        x += astral(x, c);
        start = pos;
    }
    if (start < text.size()) x += run(x, text.substr(start));
    return x;
}

}  // namespace

ImVec2 text_size(ImFont* font, float size, std::string_view text) {
    if (!has_astral(text)) return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    GlyphCache& cache = GlyphCache::of_current();
    // Cache metrics are at the font's base size; drawing at 26 with a FontSize of 13 gives 2, so
    // an advance of 10 becomes 20.
    const float scale = size / font->FontSize;
    float width = walk(
        text,
        [&](float, std::string_view run) { return font->CalcTextSizeA(size, FLT_MAX, 0, run.data(), run.data() + run.size()).x; },
        [&](float, char32_t c) {
            DrawGlyph g;
            if (cache.find(font, c, g) == GlyphState::Ready) return g.advance * scale;
            return font->FallbackAdvanceX * scale;
        });
    // The height is the requested size, one line, whatever the glyphs are.
    return ImVec2(width, size);
}

void draw_text(ImDrawList* dl, ImFont* font, float size, ImVec2 pos, ImU32 color, std::string_view text) {
    if (!has_astral(text)) return dl->AddText(font, size, pos, color, text.data(), text.data() + text.size());
    GlyphCache& cache = GlyphCache::of_current();
    const float scale = size / font->FontSize;
    walk(
        text,
        [&](float x, std::string_view run) {
            dl->AddText(font, size, ImVec2(pos.x + x, pos.y), color, run.data(), run.data() + run.size());
            return font->CalcTextSizeA(size, FLT_MAX, 0, run.data(), run.data() + run.size()).x;
        },
        [&](float x, char32_t c) {
            DrawGlyph g;
            GlyphState state = cache.find(font, c, g);
            // Not made yet, or in no face: the replacement mark ImGui would have drawn.
            if (state != GlyphState::Ready) {
                font->RenderChar(dl, size, ImVec2(pos.x + x, pos.y), color, font->FallbackChar);
                return font->FallbackAdvanceX * scale;
            }
            // A glyph with nothing to draw, such as a space, still advances the pen below.
            if (g.visible) {
                // One textured quad, six indices and four vertices, placed by the glyph's scaled
                // box and mapped to its atlas coordinates.
                dl->PrimReserve(6, 4);
                dl->PrimRectUV(ImVec2(pos.x + x + g.x0 * scale, pos.y + g.y0 * scale),
                               ImVec2(pos.x + x + g.x1 * scale, pos.y + g.y1 * scale), ImVec2(g.u0, g.v0),
                               ImVec2(g.u1, g.v1), color);
            }
            return g.advance * scale;
        });
}

}  // namespace gui
