#pragma once
// Font sets and the sizes in use. A set is a map of font data by key plus two ordered families: a
// character comes from the first face of its family that has it, else from a face fontconfig finds
// for it (gui/glyph_raster.h). Glyphs are not made up front: the GlyphCache adds each one to the
// atlas when some text first asks for it, in the sizes that text uses.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ImFont;
struct ImGuiContext;

namespace gui {

struct FontData {
    std::shared_ptr<const std::vector<unsigned char>> bytes;
    int face = 0;  // index inside a font collection
};

struct FontSet {
    std::map<std::string, FontData> fonts;
    std::vector<std::string> proportional;  // interface text
    std::vector<std::string> monospace;     // terminal text
};

enum class Family { Proportional, Monospace };

// What the frame compares to decide whether the set must be made again and installed.
struct FontRequest {
    bool retro = false;
    std::string ui_font = "Default";
    std::string term_font = "Default";
    bool operator==(const FontRequest&) const = default;
};

// The fonts of one ImGui context: the installed set and the sizes asked for. A size is ready once
// its first glyphs (ASCII and the marks the window draws everywhere) are in the atlas.
class Fonts {
public:
    // Replaces the set: an empty atlas, each size in use given its first glyphs before returning.
    void install(FontSet set);
    // The font of a family at a text size, rasterised at raster_size(size) (gui/glyph_cache.h).
    // While that size is not ready the nearest ready one stands in (ImGui scales it when drawing
    // with an explicit size); its first glyphs are started between frames and arrive with a repaint.
    ImFont* get(Family family, float size);
    // The font ImGui starts each frame with: this family and size once ready, the nearest ready
    // size meanwhile. Kept across installs.
    void set_default(Family family, float size);
    // Between frames: takes in the glyphs made since the last frame and starts the ones asked for.
    // Returns true when the whole texture must be uploaded again (its first frame, after growing);
    // otherwise GlyphCache::take_dirty_rows() tells which rows changed.
    bool prepare_frame();
    // Makes everything asked for now, waiting for it: the first frame, tests and benchmarks.
    void build();

    // Some size asked for is not ready yet, or some glyph is still being made.
    bool dirty() const { return dirty_; }
    const FontSet& set() const { return set_; }

    // The Fonts of the current ImGui context (created on first use).
    static Fonts& of_current();

private:
    FontSet set_;
    std::vector<std::pair<Family, float>> wanted_;
    std::optional<std::pair<Family, float>> default_;
    bool dirty_ = true;
};

// Reads a whole file; empty when it cannot be read.
std::shared_ptr<const std::vector<unsigned char>> read_font_file(const std::string& path);

}  // namespace gui
