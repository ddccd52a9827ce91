/*
 * Keeps ImGui's RGBA font texture as a shelf packer. reset gives an empty texture at the starting
 * height with a white block for shapes; place copies each glyph's coverage into the alpha of white
 * pixels, left to right along a shelf, opens a new shelf when a row is full and doubles the height
 * through grow when rows run out. Each change is recorded for the renderer, which collects it
 * through the take_ calls: the rows to upload, whether the size changed, and the factor by which v
 * coordinates shrank.
 */
#include "gui/atlas_pixels.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace gui {

namespace {

constexpr int kStartHeight = 256;  // the first frame's sizes; less to clear and upload at start
constexpr int kPad = 1;  // empty pixels between glyphs so that linear filtering stays inside one
// White with zero alpha: unused pixels are transparent, and a glyph only sets the alpha.
constexpr unsigned kWhite = 0x00FFFFFFu;

}  // namespace

void AtlasPixels::reset() {
    // Pixels of the starting size are kept: fresh memory costs a page fault every 4 KB, which
    // the start of the program would pay twice.
    const bool keep = atlas_->TexPixelsRGBA32 && height_ == kStartHeight && atlas_->TexWidth == kWidth &&
                      atlas_->TexHeight == kStartHeight;
    if (atlas_->TexPixelsRGBA32 && !keep) IM_FREE(atlas_->TexPixelsRGBA32);
    if (atlas_->TexPixelsAlpha8) IM_FREE(atlas_->TexPixelsAlpha8);
    atlas_->TexPixelsAlpha8 = nullptr;
    height_ = kStartHeight;
    std::size_t n = std::size_t(kWidth) * height_;
    if (!keep) atlas_->TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(n * 4));
    std::fill_n(atlas_->TexPixelsRGBA32, n, kWhite);
    atlas_->TexWidth = kWidth;
    atlas_->TexHeight = height_;
    atlas_->TexUvScale = ImVec2(1.0f / kWidth, 1.0f / float(height_));
    // A 3×3 opaque block at the corner; its centre is the white pixel every filled shape samples.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) atlas_->TexPixelsRGBA32[y * kWidth + x] = 0xFFFFFFFFu;
    // The centre of the 3×3 block, 1.5 pixels in from each edge, where filtering sees only opaque
    // white.
    atlas_->TexUvWhitePixel = ImVec2(1.5f / kWidth, 1.5f / float(height_));
    atlas_->TexReady = true;
    shelf_y_ = 0;
    // The first shelf starts right of the block: 3 pixels plus the pad, so x and height are both
    // 4.
    shelf_h_ = 3 + kPad;
    cursor_x_ = 3 + kPad;
    growth_ = 1.0f;
    resized_ = true;
    dirty_ = Rows{0, height_};
}

bool AtlasPixels::grow() {
    if (height_ >= kMaxHeight) return false;
    int next = height_ * 2;
    std::size_t old_n = std::size_t(kWidth) * height_, n = std::size_t(kWidth) * next;
    auto* pixels = static_cast<unsigned int*>(IM_ALLOC(n * 4));
    std::memcpy(pixels, atlas_->TexPixelsRGBA32, old_n * 4);
    // Old rows are copied unchanged, so every placed spot keeps its pixel position; only the new
    // half is cleared.
    std::fill(pixels + old_n, pixels + n, kWhite);
    IM_FREE(atlas_->TexPixelsRGBA32);
    atlas_->TexPixelsRGBA32 = pixels;
    // Factors multiply until taken: 256 to 512 gives 0.5, and a second growth before take_growth
    // gives 0.25.
    growth_ *= float(height_) / float(next);
    height_ = next;
    atlas_->TexHeight = height_;
    atlas_->TexUvScale = ImVec2(1.0f / kWidth, 1.0f / float(height_));
    atlas_->TexUvWhitePixel = ImVec2(1.5f / kWidth, 1.5f / float(height_));
    resized_ = true;
    dirty_ = Rows{0, height_};
    return true;
}

void AtlasPixels::mark(int y0, int y1) {
    if (!dirty_)
        dirty_ = Rows{y0, y1};
    else
        dirty_ = Rows{std::min(dirty_->y0, y0), std::max(dirty_->y1, y1)};
}

std::optional<AtlasPixels::Spot> AtlasPixels::place(int width, int height, const unsigned char* coverage) {
    if (!atlas_->TexPixelsRGBA32) reset();
    // A glyph wider than 2047 pixels never fits on any shelf.
    if (width + kPad > kWidth) return std::nullopt;
    // A new shelf starts at x 0, below the tallest glyph of the last one plus its pad.
    if (cursor_x_ + width + kPad > kWidth) {  // next shelf
        shelf_y_ += shelf_h_;
        shelf_h_ = 0;
        cursor_x_ = 0;
    }
    // Grows as often as needed for the glyph to fit; none once the height is 8192.
    while (shelf_y_ + height + kPad > height_)
        if (!grow()) return std::nullopt;
    Spot spot{cursor_x_, shelf_y_};
    for (int y = 0; y < height; ++y) {
        unsigned int* row = atlas_->TexPixelsRGBA32 + std::size_t(spot.y + y) * kWidth + spot.x;
        // Coverage goes into the top byte as alpha over white; a coverage of 0x80 gives
        // 0x80FFFFFF.
        for (int x = 0; x < width; ++x) row[x] = kWhite | (unsigned(coverage[std::size_t(y) * width + x]) << 24);
    }
    cursor_x_ += width + kPad;
    shelf_h_ = std::max(shelf_h_, height + kPad);
    // Only the glyph's own rows are marked; its pad rows stay as they were.
    mark(spot.y, spot.y + height);
    return spot;
}

float AtlasPixels::take_growth() {
    float g = growth_;
    growth_ = 1.0f;
    return g;
}

// Hands over the rows changed so far and clears them, so each change is uploaded once.
std::optional<AtlasPixels::Rows> AtlasPixels::take_dirty() {
    auto d = dirty_;
    dirty_.reset();
    return d;
}

bool AtlasPixels::take_resized() {
    bool r = resized_;
    resized_ = false;
    return r;
}

}  // namespace gui
