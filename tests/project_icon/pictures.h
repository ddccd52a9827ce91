/*
 * Builds picture bytes in memory for the decoder, ink and icon tests. solid makes straight RGBA,
 * png encodes it with stb_image_write, and ico and icns wrap encoded entries in their container
 * headers. dib24 makes an .ico bitmap entry with its AND mask, and pixels makes premultiplied
 * Pixels for the ink rules. The .ico fields are written little-endian and the .icns lengths
 * big-endian, so tests can overwrite single bytes of the output at known places to make cut or
 * hostile files.
 */
#pragma once
// Small picture files made in the test: PNG bytes from pixels, and .ico/.icns containers around
// them, so each case shows the bytes that matter.
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "project_icon/project_icon.h"

namespace pictures {

// Straight RGBA of one colour.
inline std::vector<std::uint8_t> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                       std::uint8_t a = 255) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    return px;
}

// The callback appends each block stb hands over to the string passed as its context. The stride
// is w * 4, as rows are packed RGBA.
inline std::string png(int w, int h, const std::vector<std::uint8_t>& rgba) {
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline void le16(std::string& s, std::uint32_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char((v >> 8) & 0xff));
}
// The low half is written first, giving the full four bytes in little-endian order.
inline void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xffff);
    le16(s, v >> 16);
}
inline void be32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xff));
}

struct IcoEntry {
    int w, h, bpp;
    std::string data;
};

// Writes reserved 0, type 1 and the entry count, then one 16-byte directory entry each: width and
// height (0 standing for 256 or more), colour count and a reserved byte, planes 1, bit depth, data
// size and offset. The data follows in entry order, starting at 6 + 16 × count, so 38 for two
// entries.
inline std::string ico(const std::vector<IcoEntry>& entries) {
    std::string out;
    le16(out, 0);
    le16(out, 1);
    le16(out, std::uint32_t(entries.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (const auto& e : entries) {
        out.push_back(char(e.w >= 256 ? 0 : e.w));
        out.push_back(char(e.h >= 256 ? 0 : e.h));
        out.push_back(0);
        out.push_back(0);
        le16(out, 1);
        le16(out, std::uint32_t(e.bpp));
        le32(out, std::uint32_t(e.data.size()));
        le32(out, offset);
        offset += std::uint32_t(e.data.size());
    }
    for (const auto& e : entries) out += e.data;
    return out;
}

// A 24-bit DIB as .ico files hold it: doubled height, rows bottom first in BGR, then the AND mask
// (bit set = transparent). `transparent(x, y)` uses top-down rows.
template <class Transparent>
std::string dib24(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, Transparent transparent) {
    std::string out;
    le32(out, 40);
    le32(out, std::uint32_t(w));
    // The height written counts the colour rows and the mask rows together.
    le32(out, std::uint32_t(2 * h));
    le16(out, 1);
    le16(out, 24);
    for (int i = 0; i < 6; ++i) le32(out, 0);
    // Colour rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of BGR, padded to
    // 16.
    const int row = (w * 24 + 31) / 32 * 4;
    for (int y = 0; y < h; ++y) {
        std::string line;
        for (int x = 0; x < w; ++x) line += {char(b), char(g), char(r)};
        line.resize(std::size_t(row), '\0');
        out += line;
    }
    // The mask uses one bit a pixel, with rows padded to 4 bytes: width 5 needs 1 byte but takes
    // 4.
    const int mask_row = (w + 31) / 32 * 4;
    // Mask rows go bottom first, so y counts down while transparent() keeps top-down coordinates.
    // The top bit of each byte is the leftmost pixel.
    for (int y = h - 1; y >= 0; --y) {
        std::string line(std::size_t(mask_row), '\0');
        for (int x = 0; x < w; ++x)
            if (transparent(x, y)) line[std::size_t(x / 8)] = char(line[std::size_t(x / 8)] | (0x80 >> (x % 8)));
        out += line;
    }
    return out;
}

// The chunk length counts its own 8-byte type and length header.
inline std::string icns_chunk(const std::string& type, const std::string& data) {
    std::string out = type;
    be32(out, std::uint32_t(8 + data.size()));
    return out + data;
}

// The file length also counts the 8-byte icns header.
inline std::string icns(const std::vector<std::string>& chunks) {
    std::string body;
    for (const auto& c : chunks) body += c;
    std::string out = "icns";
    be32(out, std::uint32_t(8 + body.size()));
    return out + body;
}

// Premultiplied pixels for the ink rules: `paint(x, y)` gives straight RGBA.
template <class Paint>
project_icon::Pixels pixels(int w, int h, Paint paint) {
    // Premultiplies with integer division: 255 at alpha 128 gives 255 × 128 / 255 = 128.
    project_icon::Pixels p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto [r, g, b, a] = paint(x, y);
            p.rgba.insert(p.rgba.end(), {std::uint8_t(r * a / 255), std::uint8_t(g * a / 255),
                                         std::uint8_t(b * a / 255), std::uint8_t(a)});
        }
    return p;
}

}  // namespace pictures
