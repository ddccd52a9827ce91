#pragma once
// Turns one character of a font family into a coverage bitmap with FreeType. A character that
// none of the family's faces has comes from a face fontconfig finds for it; the faces found so
// far are tried first, so a page of Chinese text asks fontconfig once. One thread at a time.
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "gui/fonts.h"

namespace gui {

struct GlyphBitmap {
    bool found = false;  // some installed face has the character
    int width = 0, height = 0;
    int left = 0, top = 0;  // of the bitmap, from the pen position on the baseline (y up)
    float advance = 0;
    std::vector<unsigned char> coverage;  // width × height
};

struct LineMetrics {
    float ascent = 0, descent = 0;  // descent is negative
};

class GlyphRaster {
public:
    GlyphRaster();
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // The faces of both families; glyphs already made stay valid for the caller.
    void install(const FontSet& set);
    // Ascent and descent of the family's first face at a pixel size (the size is the line height).
    LineMetrics metrics(Family family, float size);
    // A glyph drawn in `cells` terminal cells (0: in text, at its own width) that is wider than
    // those cells (a letter of a fallback face, say) is made narrower here, on the outline,
    // rather than squeezed by the texture when drawn, which blurs thin strokes into grey.
    GlyphBitmap render(Family family, float size, char32_t c, int cells = 0);

private:
    struct Face;
    Face* open_memory(const FontData& data);
    Face* open_file(const std::string& path, int index);
    bool load(Face& face, float size, unsigned glyph_index, float narrow);
    bool render_from(Face& face, float size, char32_t c, GlyphBitmap& out, float narrow = 1);
    GlyphBitmap found_in(Family family, float size, char32_t c, Face*& face);
    // The advance of 'M' in the monospace family's first face: one terminal cell (0: unknown).
    float cell_width(float size);

    void* library_ = nullptr;  // FT_Library
    std::vector<std::unique_ptr<Face>> own_faces_;
    std::vector<Face*> proportional_, monospace_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> fallback_faces_;
    std::vector<Face*> fallback_order_;  // in the order fontconfig gave them
    std::unordered_set<char32_t> uncovered_;  // fontconfig knows no face for these
    std::map<float, float> cells_;            // cell width by size
};

}  // namespace gui
