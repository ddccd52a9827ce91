/*
 * Decodes the embedded PNG with stb_image as four channels and box-filters it down to a size by
 * size picture.
 */
#include "main/window_icon.h"

#include <stb_image.h>

#include "gui/assets.h"

namespace entry {

gui::WindowIcon window_icon(int size) {
    gui::WindowIcon icon;
    auto png = gui::window_icon_png();
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    if (!pixels) return icon;
    // Only a square picture whose side is a whole multiple of size gets shrunk; otherwise the icon
    // stays empty.
    if (w == h && size > 0 && w % size == 0) {
        // Each pixel the average of its block, colours weighted by their alpha so that clear
        // pixels lend no colour to the edges.
        const int step = w / size;
        icon.size = size;
        icon.rgba.resize(std::size_t(size) * size * 4);
        // Example: a 1024-pixel picture at size 128 gives step 8, so each output pixel averages an
        // 8x8 block of 64 source pixels.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                unsigned long sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < step; ++dy)
                    for (int dx = 0; dx < step; ++dx) {
                        const unsigned char* p = pixels + (std::size_t(y * step + dy) * w + (x * step + dx)) * 4;
                        for (int c = 0; c < 3; ++c) sum[c] += p[c] * unsigned(p[3]);
                        sum[3] += p[3];
                    }
                unsigned char* out = &icon.rgba[(std::size_t(y) * size + x) * 4];
                // Colour is the alpha-weighted mean, rounded, and a fully clear block becomes
                // black; alpha is the plain rounded mean of the block.
                for (int c = 0; c < 3; ++c) out[c] = sum[3] ? (unsigned char)((sum[c] + sum[3] / 2) / sum[3]) : 0;
                out[3] = (unsigned char)((sum[3] + step * step / 2) / (step * step));
            }
    }
    stbi_image_free(pixels);
    return icon;
}

}  // namespace entry
