#pragma once
// Font sets and the atlas. A set is a map of font data by key plus two ordered families; a glyph
// missing from the first font of a family comes from the next (ImGui merge mode). Sizes are baked
// on demand: a size asked for during a frame is baked before the next one.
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

// What the frame compares to decide whether the set must be built again.
struct FontRequest {
    bool retro = false;
    std::string ui_font = "Default";
    std::string term_font = "Default";
    bool operator==(const FontRequest&) const = default;
};

// The fonts of one ImGui context: the installed set and the baked sizes.
class Fonts {
public:
    // Replaces the set; the atlas is rebuilt by the next rebuild_if_needed().
    void install(FontSet set);
    // The font of a family at a pixel size. Returns the nearest baked size meanwhile (ImGui scales
    // it when drawing with an explicit size) and bakes the exact size before the next frame.
    ImFont* get(Family family, float size);
    // The font ImGui starts each frame with: this family and size once baked, the nearest
    // baked size meanwhile. Kept across rebuilds.
    void set_default(Family family, float size);
    // Between frames: builds the atlas when the set or the sizes changed. Returns true when it
    // did, so the renderer uploads the texture again.
    bool rebuild_if_needed();
    // Builds the atlas now (the first frame and the tests).
    void build();

    bool dirty() const { return dirty_; }
    const FontSet& set() const { return set_; }
    std::size_t baked_count() const { return baked_.size(); }
    int atlas_width() const;
    int atlas_height() const;

    // The Fonts of the current ImGui context (created on first use).
    static Fonts& of_current();

private:
    struct Baked {
        Family family;
        float size;
        ImFont* font;
    };
    FontSet set_;
    std::vector<std::pair<Family, float>> wanted_;
    std::vector<Baked> baked_;
    std::optional<std::pair<Family, float>> default_;
    bool dirty_ = true;
};

// Reads a whole file; empty when it cannot be read.
std::shared_ptr<const std::vector<unsigned char>> read_font_file(const std::string& path);

}  // namespace gui
