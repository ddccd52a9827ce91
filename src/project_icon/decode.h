#pragma once
// Picture files to pixels, in process: what stb_image reads (PNG, JPEG, GIF, BMP) plus the two
// icon containers it does not, .ico and .icns. Every size and offset in a file is checked before
// use, and pictures above kMaxPixels are refused before they are decoded.
#include <optional>
#include <string_view>

#include "project_icon/project_icon.h"

namespace project_icon {

// Straight-alpha RGBA, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The picture in these bytes (for containers, their largest entry that decodes); none when the
// bytes hold no picture this program reads.
std::optional<Image> decode_picture(std::string_view bytes);

// At most `side` pixels on the longer side, the shape kept; smaller pictures are left alone.
Image shrink(Image image, int side);

}  // namespace project_icon
