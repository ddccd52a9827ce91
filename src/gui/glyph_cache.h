#pragma once
// The atlas's glyphs, made when first asked for. Each (family, size) is an ImFont whose glyphs
// are added to the atlas texture as they arrive; the texture grows in place, so a new character
// or a new size never rasterises what is already there. In the window a thread rasterises them
// and asks for a repaint when they are in; until then a character shows as a placeholder.
// A glyph missing from every face of a family comes from a face fontconfig finds for it. Every
// text ImGui draws or measures asks for the glyphs its font lacks (gui/imgui_text.cpp); code that
// draws characters one by one asks with want().
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gui/fonts.h"

struct ImFont;
struct ImFontAtlas;

namespace gui {

// A glyph placed in the atlas, in the font's own pixels (x from the pen, y from the line's top).
struct DrawGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    bool visible = false;
};

enum class GlyphState { Ready, Pending, Missing };

// The size a text size is rasterised at: sizes on the half-point grid (the ones the program
// names) exactly; any other size (text that follows a zoom) at the next size of a short ladder,
// drawn scaled down, so zooming does not multiply rasterised sizes.
float raster_size(float size);

// The width ImGui measures for "M" of the set's monospace family at `size` once that size is
// ready, made from the font data alone: a terminal's cell before the window has fonts.
float monospace_m_width(const FontSet& set, float size);

class AtlasPixels;
class GlyphWorker;
struct GlyphResult;

class GlyphCache {
public:
    explicit GlyphCache(ImFontAtlas* atlas);
    ~GlyphCache();

    // Replaces the faces: the glyphs of every size in use are made again at once (a font switch
    // is the user's own act and rare).
    void install(const FontSet& set);
    // The font of a family at a raster size, created (and its first glyphs asked for) when new.
    ImFont* font(Family family, float size);
    bool ready(const ImFont* font) const;
    // The nearest font that is ready, for a size still being made.
    ImFont* stand_in(Family family, float size) const;

    // Asks for the characters of a text that the font lacks (placeholders until they are in).
    void want(const ImFont* font, std::string_view text);
    void want(const ImFont* font, std::u32string_view text);
    // A character of any plane: ready, being made (asked for now), or in no installed face.
    // `cells`: the terminal cells it is drawn in, which a wider glyph is made to fit (0: text).
    GlyphState find(ImFont* font, char32_t c, DrawGlyph& out, int cells = 0);

    // One character of a text about to be drawn with `font`, when the font lacks it.
    void want(const ImFont* font, char32_t c);

    // Rasterise on a thread from now on; `repaint` is called from it when glyphs are ready.
    void run_in_background(std::function<void()> repaint);
    // Between frames: takes in finished glyphs and starts the asked ones (on this thread when no
    // thread runs, when a family has no size ready at all, or when `urgent`, the font frames
    // start with, is not ready). True when the whole texture must be uploaded again (the first
    // time, after growing).
    bool prepare_frame(const ImFont* urgent = nullptr);
    // After a frame: starts the thread on what the frame asked for, so the glyphs come (with
    // their repaint) even when nothing else draws another frame.
    void start_asked();
    struct Rows {
        int y0 = 0, y1 = 0;
    };
    // Rows of the texture changed since the last call: upload just those.
    std::optional<Rows> take_dirty_rows();
    // Glyphs or sizes asked for and not in the atlas yet.
    bool pending() const;
    // Blocks until everything asked for is in: the first frame, tests, benchmarks.
    void build();

    std::size_t size_count() const { return faces_.size(); }
    // Glyphs rasterised since the faces were installed, in every size.
    std::size_t rasterised() const { return rasterised_; }
    int atlas_height() const;

    // The cache of the current ImGui context's atlas (made on first use).
    static GlyphCache& of_current();
    // The same when it exists; never makes one (ImGui's text may be drawn without a cache).
    static GlyphCache* existing();

private:
    struct Face {
        Family family;
        float size;
        ImFont* font;
        int first_left = 0;  // glyphs of the first batch still to come
        bool has_metrics = false;
        bool lookup_dirty = false;
        std::unordered_set<char32_t> asked;
        std::unordered_map<char32_t, int> cells;  // of characters asked for a terminal
        std::unordered_set<char32_t> missing;
        std::unordered_map<char32_t, DrawGlyph> slotted;  // characters ImGui's font holds in a slot
        bool ready() const { return first_left == 0 && has_metrics; }
    };
    int index_of(const Face& f) const;
    void reset_face(Face& f);
    void ask(Face& f, char32_t c);
    void want_char(Face& f, char32_t c);
    bool dispatch(bool here);
    void merge(GlyphResult& r);
    void add_to_font(Face& f, char32_t at, const DrawGlyph& g);  // `at`: where ImGui looks it up
    void rescale_v(float factor);
    void finish_lookups();

    ImFontAtlas* atlas_;
    std::unique_ptr<AtlasPixels> pixels_;
    std::unique_ptr<GlyphWorker> worker_;
    unsigned generation_ = 1;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<const ImFont*, Face*> by_font_;
    std::vector<std::pair<int, char32_t>> asks_;  // face index, character; not started yet
    std::size_t rasterised_ = 0;
    std::function<void()> repaint_;
};

}  // namespace gui
