#pragma once
// The pixels of ImGui's font atlas, filled shelf by shelf as glyphs arrive. The texture keeps its
// width and doubles its height when full; what is placed never moves in pixels, so growing only
// rescales texture coordinates and copies the old rows.
#include <optional>

struct ImFontAtlas;

namespace gui {

class AtlasPixels {
public:
    static constexpr int kWidth = 2048;
    static constexpr int kMaxHeight = 8192;

    explicit AtlasPixels(ImFontAtlas* atlas) : atlas_(atlas) {}
    // An empty texture holding only the white block ImGui fills shapes with.
    void reset();

    struct Spot {
        int x = 0, y = 0;
    };
    // Copies a coverage bitmap in; none when the texture is at its largest and full. When it had
    // to grow, grew() tells by how much texture coordinates shrank.
    std::optional<Spot> place(int width, int height, const unsigned char* coverage);

    // Height factor of the last growth (old height / new height), then 1 until the next one.
    float take_growth();
    // Rows changed since the last call (the whole texture after a reset or a growth).
    struct Rows {
        int y0 = 0, y1 = 0;
    };
    std::optional<Rows> take_dirty();
    bool take_resized();

    int height() const { return height_; }

private:
    bool grow();
    void mark(int y0, int y1);

    ImFontAtlas* atlas_;
    int height_ = 0;
    int shelf_y_ = 0, shelf_h_ = 0, cursor_x_ = 0;
    float growth_ = 1.0f;
    bool resized_ = false;
    std::optional<Rows> dirty_;
};

}  // namespace gui
