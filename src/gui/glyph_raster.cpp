/*
 * Rasterises single characters with FreeType for the glyph cache. The installed set's faces are
 * opened from memory into two ordered chains; a character is tried in its family's chain, then in
 * fallback faces already opened from files, then in files the platform lookup names, with misses
 * remembered. Each face remembers the size it was last set to, so repeated requests at one size
 * skip resizing. Terminal glyphs wider than their cells are rendered again squeezed horizontally.
 */
#include "gui/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/font_lookup.h"

namespace gui {

struct GlyphRaster::Face {
    FT_Face face = nullptr;
    // Empty for faces opened from files.
    std::shared_ptr<const std::vector<unsigned char>> bytes;  // kept alive for FreeType
    // Last size requested on this face; 0 until first set.
    float size = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// FreeType's 26.6 fixed point: 832 is 13 pixels.
float from_26_6(FT_Pos v) { return float(v) / 64.0f; }

// The size is the height of a line (ascender to descender), as ImGui's own FreeType builder
// makes it, so the sizes the layout names keep ImGui's meaning.
bool set_size(FT_Face face, float size) {
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    // 13 pixels requests a height of 832.
    req.height = FT_Long(std::lround(size * 64.0f));
    return FT_Request_Size(face, &req) == 0;
}

}  // namespace

GlyphRaster::GlyphRaster() {
    FT_Library lib = nullptr;
    // On failure library_ stays null and no face opens.
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphRaster::~GlyphRaster() {
    // Faces are released before the library they were opened from.
    own_faces_.clear();
    fallback_faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

GlyphRaster::Face* GlyphRaster::open_memory(const FontData& data) {
    // Missing or empty data yields null.
    if (!library_ || !data.bytes || data.bytes->empty()) return nullptr;
    auto f = std::make_unique<Face>();
    f->bytes = data.bytes;
    // On failure the Face is dropped with a null handle, so its destructor does nothing.
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), data.bytes->data(), FT_Long(data.bytes->size()),
                           data.face, &f->face) != 0)
        return nullptr;
    own_faces_.push_back(std::move(f));
    return own_faces_.back().get();
}

GlyphRaster::Face* GlyphRaster::open_file(const std::string& path, int index) {
    auto key = std::make_pair(path, index);
    // Cached by path and face index, failures included.
    if (auto it = fallback_faces_.find(key); it != fallback_faces_.end()) return it->second.get();
    auto f = std::make_unique<Face>();
    FT_Face face = nullptr;
    // A face that FreeType refuses is remembered as empty, so it is not opened again.
    if (library_ && FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), index, &face) == 0) f->face = face;
    Face* raw = f.get();
    fallback_faces_[key] = std::move(f);
    // Only faces that opened join the fallback order, in the order first found; install leaves
    // them in place.
    if (raw->face) fallback_order_.push_back(raw);
    return raw;
}

void GlyphRaster::install(const FontSet& set) {
    // Cell widths depend on the monospace chain, so they are measured again after an install.
    cells_.clear();
    proportional_.clear();
    monospace_.clear();
    // Releases the previous set's faces; faces opened from files stay.
    own_faces_.clear();
    std::map<std::string, Face*> opened;
    auto chain = [&](const std::vector<std::string>& keys, std::vector<Face*>& out) {
        for (const std::string& key : keys) {
            auto it = set.fonts.find(key);
            if (it == set.fonts.end()) continue;
            // A key in both families opens one face shared by both chains.
            Face*& face = opened[key];
            if (!face) face = open_memory(it->second);
            // A key whose data fails to open is left out of the chain.
            if (face) out.push_back(face);
        }
    };
    chain(set.proportional, proportional_);
    chain(set.monospace, monospace_);
}

LineMetrics GlyphRaster::metrics(Family family, float size) {
    const auto& faces = family == Family::Proportional ? proportional_ : monospace_;
    // Estimates used without faces or when sizing fails: 13 gives ascent 11 and descent -3.
    LineMetrics m{std::ceil(size * 0.8f), -std::ceil(size * 0.2f)};
    if (faces.empty()) return m;
    // Line metrics come from the first face of the chain only.
    Face& f = *faces.front();
    if (f.size != size) {
        if (!set_size(f.face, size)) return m;
        f.size = size;
    }
    m.ascent = std::ceil(from_26_6(f.face->size->metrics.ascender));
    m.descent = std::ceil(from_26_6(f.face->size->metrics.descender));
    return m;
}

bool GlyphRaster::load(Face& f, float size, unsigned glyph_index, float narrow) {
    if (f.size != size) {
        if (!set_size(f.face, size)) return false;
        f.size = size;
    }
    // A 16.16 fixed-point squeeze on x only: 0.5 becomes 32768.
    FT_Matrix narrower{FT_Fixed(std::lround(narrow * 0x10000)), 0, 0, 0x10000};
    if (narrow != 1) FT_Set_Transform(f.face, &narrower, nullptr);
    // Outlines only: colour bitmap faces (colour emoji) cannot be tinted and are passed over.
    bool loaded = FT_Load_Glyph(f.face, glyph_index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0;
    // Reset after loading so later glyphs of this face are not squeezed.
    if (narrow != 1) FT_Set_Transform(f.face, nullptr, nullptr);
    return loaded && FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

bool GlyphRaster::render_from(Face& f, float size, char32_t c, GlyphBitmap& out, float narrow) {
    if (!f.face) return false;
    // Index 0 means the face lacks the character.
    FT_UInt index = FT_Get_Char_Index(f.face, FT_ULong(c));
    if (index == 0 || !load(f, size, index, narrow)) return false;
    FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.found = true;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // Advances are rounded up to whole pixels.
    out.advance = std::ceil(from_26_6(slot->advance.x));
    out.coverage.assign(std::size_t(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        unsigned char* dst = out.coverage.data() + std::size_t(y) * out.width;
        // Gray rows are copied, mono bits expand to 0 or 255, and any other pixel mode leaves zero
        // coverage.
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
            std::memcpy(dst, row, std::size_t(out.width));
        else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    return true;
}

// face ends as the face that rendered the character, which render uses to draw it again narrower.
GlyphBitmap GlyphRaster::found_in(Family family, float size, char32_t c, Face*& face) {
    GlyphBitmap out;
    for (Face* f : family == Family::Proportional ? proportional_ : monospace_)
        if (render_from(*(face = f), size, c, out)) return out;
    for (Face* f : fallback_order_)
        if (render_from(*(face = f), size, c, out)) return out;
    // A character no platform file covered before skips the lookup.
    if (uncovered_.count(c)) return out;
    const char* generic = family == Family::Monospace ? "monospace" : "sans-serif";
    // Candidates come from the platform lookup for the family's generic name.
    for (const platform::FontFile& file : platform::find_fonts_for_char(c, generic)) {
        face = open_file(file.path, file.index);
        if (face && render_from(*face, size, c, out)) return out;
    }
    // Remembered so later asks for it stop after the faces already open.
    uncovered_.insert(c);
    return out;
}

float GlyphRaster::cell_width(float size) {
    if (auto it = cells_.find(size); it != cells_.end()) return it->second;
    GlyphBitmap m;
    // 0 with no monospace face or no M; cached per size either way.
    float cell = !monospace_.empty() && render_from(*monospace_.front(), size, U'M', m) ? m.advance : 0;
    cells_[size] = cell;
    return cell;
}

GlyphBitmap GlyphRaster::render(Family family, float size, char32_t c, int cells) {
    Face* face = nullptr;
    GlyphBitmap out = found_in(family, size, c, face);
    // Only found glyphs drawn in terminal cells (cells above 0) are fitted.
    if (!out.found || cells <= 0 || out.advance <= 0) return out;
    const float width = float(cells) * cell_width(size);
    // Fitted when wider than its cells: advance 16 in one 8-pixel cell is rendered again at scale
    // 0.5 with advance 8; if that render fails the wide glyph is kept.
    if (width <= 0 || out.advance <= width) return out;
    GlyphBitmap narrowed;
    if (!render_from(*face, size, c, narrowed, width / out.advance)) return out;
    narrowed.advance = width;
    return narrowed;
}

}  // namespace gui
