/*
 * Turns picture bytes into straight-alpha RGBA. decode_picture routes by the leading bytes: an
 * .icns or .ico container has its entries listed, sorted largest first and tried one by one until
 * one decodes, and anything else goes to stb_image as it is. An .ico entry in BMP form gets a .bmp
 * file header built in front of it so that stb_image can read it, and its AND mask is then applied
 * by hand. stb_image reads only the header first, so size_allowed can refuse a picture before its
 * pixels are allocated.
 */
#include "project_icon/decode.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace project_icon {

namespace {

// Entry data that starts with these bytes goes to stb_image; any other entry goes to the BMP path.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// There is no bounds check here, so callers must make sure that the bytes up to at+1 (or at+3 for
// u32le) lie inside b.
std::uint32_t u16le(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t u32le(std::string_view b, std::size_t at) { return u16le(b, at) | u16le(b, at + 2) << 16; }
std::uint32_t u32be(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
void put_u32le(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The area is computed in 64 bits, so 65535 × 65535 cannot overflow. A 4096×4096 picture passes,
// and 4097×4096 goes over kMaxPixels.
bool size_allowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

// What stb_image reads, once its header says the picture is of an allowed size.
std::optional<Image> decode_stb(std::string_view bytes) {
    // stb_image takes an int length, so longer input is refused before the cast.
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return std::nullopt;
    auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, channels = 0;
    // This reads only the header, so a picture that is too large is refused before any pixel
    // memory is allocated.
    if (!stbi_info_from_memory(data, int(bytes.size()), &w, &h, &channels) || !size_allowed(w, h)) return std::nullopt;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, int(bytes.size()), &w, &h, &channels, 4), stbi_image_free);
    // The size is checked again because the full decode reports its own width and height.
    if (!pixels || !size_allowed(w, h)) return std::nullopt;
    Image image{w, h, {}};
    // Asking for 4 channels makes stb_image return w·h·4 bytes, whatever channels the file holds.
    image.rgba.assign(pixels.get(), pixels.get() + std::size_t(w) * std::size_t(h) * 4);
    return image;
}

// Pixel area of a PNG by its header; 0 when it is not one stb_image reads.
std::uint64_t png_area(std::string_view bytes) {
    int w = 0, h = 0, channels = 0;
    // A result of 0 makes decode_icns drop that chunk.
    if (bytes.size() > std::size_t(INT32_MAX) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &channels))
        return 0;
    return std::uint64_t(w) * std::uint64_t(h);
}

// An .ico entry in BMP form: a DIB header, palette, colour rows and a 1-bit AND mask, bottom row
// first, with the header's height counting both the colour rows and the mask.
std::optional<Image> decode_dib(std::string_view dib) {
    if (dib.size() < 40) return std::nullopt;
    const std::uint32_t header = u32le(dib, 0);
    // The header length comes from the data, so it must be at least the 40 bytes that are read and
    // must fit inside the entry.
    if (header < 40 || header > dib.size()) return std::nullopt;
    const std::int32_t width = std::int32_t(u32le(dib, 4));
    // An .ico height counts the colour rows and the mask, so a 32×32 entry stores 64; a value
    // below 2 would leave no rows.
    const std::int32_t doubled = std::int32_t(u32le(dib, 8));
    const std::uint32_t bpp = u16le(dib, 14), compression = u32le(dib, 16), used = u32le(dib, 32);
    if (width <= 0 || doubled < 2 || !size_allowed(std::uint64_t(width), std::uint64_t(doubled / 2)))
        return std::nullopt;
    const std::uint32_t height = std::uint32_t(doubled / 2);
    std::uint64_t palette = 0;
    if (bpp <= 8) {
        // With 8 bits or fewer, the palette has `used` entries, or 2^bpp when that is 0. For
        // example, 4 bpp with used 0 gives 16 entries of 4 bytes.
        palette = used ? used : (1u << bpp);
        if (palette > 256) return std::nullopt;
    }
    // Compression 3 with a 40-byte header puts three 4-byte colour masks after the header.
    const std::uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
    // This is the offset of the colour rows inside the entry; it also becomes the pixel offset in
    // the built file header.
    const std::uint64_t colours_at = header + palette * 4 + masks;
    if (colours_at > dib.size()) return std::nullopt;

    // The file header a .bmp would have, and the DIB header with the colour rows' own height.
    std::string file = "BM";
    // The file size field holds the 14-byte file header plus the entry.
    put_u32le(file, std::uint32_t(14 + dib.size()));
    put_u32le(file, 0);
    // This is the pixel-data offset field; the two zero bytes before it are the reserved fields.
    put_u32le(file, std::uint32_t(14 + colours_at));
    file.append(dib);
    // The DIB height at file offset 22 is overwritten with the halved height, so stb_image reads
    // only the colour rows and leaves the mask as trailing bytes.
    for (int i = 0; i < 4; ++i) file[14 + 8 + i] = char((height >> (8 * i)) & 0xff);
    std::optional<Image> image = decode_stb(file);
    if (!image || image->width != width || image->height != std::int32_t(height)) return std::nullopt;

    // The AND mask carries the transparency of pictures whose colour rows have no alpha.
    for (std::size_t i = 3; i < image->rgba.size(); i += 4)
        if (image->rgba[i] != 255) return image;
    // Colour rows are padded to 4 bytes: 20 pixels at 24 bpp give (480+31)/32·4 = 60 bytes.
    const std::uint64_t row = (std::uint64_t(width) * bpp + 31) / 32 * 4;
    const std::uint64_t mask_at = colours_at + row * height;
    // The mask uses 1 bit per pixel, padded the same way: 20 pixels give 4 bytes per row.
    const std::uint64_t mask_row = (std::uint64_t(width) + 31) / 32 * 4;
    // A truncated mask leaves the picture opaque rather than refusing it.
    if (mask_at + mask_row * height > dib.size()) return image;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Mask rows are stored bottom first. A set bit, counted from the high bit of each byte,
        // makes the pixel transparent.
        const std::uint64_t line = mask_at + (height - 1 - y) * mask_row;
        for (std::int32_t x = 0; x < width; ++x)
            if (std::uint8_t(dib[line + std::uint64_t(x) / 8]) & (0x80 >> (x % 8)))
                image->rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] = 0;
    }
    return image;
}

// decode_picture has already checked for at least 6 bytes, so reading the count at offset 4 stays
// in bounds.
std::optional<Image> decode_ico(std::string_view bytes) {
    const std::uint32_t count = u16le(bytes, 4);
    struct Entry {
        std::string_view data;
        std::uint64_t area;
        std::uint32_t bpp;
    };
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + std::size_t(i) * 16;
        if (at + 16 > bytes.size()) break;
        // A size byte of 0 stands for 256.
        const std::uint32_t w = std::uint8_t(bytes[at]) ? std::uint8_t(bytes[at]) : 256;
        const std::uint32_t h = std::uint8_t(bytes[at + 1]) ? std::uint8_t(bytes[at + 1]) : 256;
        const std::uint64_t size = u32le(bytes, at + 8), offset = u32le(bytes, at + 12);
        // Empty entries, and entries that run past the data, are skipped. Both fields are 32-bit,
        // so their 64-bit sum cannot overflow.
        if (size == 0 || offset + size > bytes.size()) continue;
        entries.push_back({bytes.substr(offset, size), std::uint64_t(w) * h, u16le(bytes, at + 6)});
    }
    // Entries are ordered by the sizes the directory states, largest first, with the deeper bit
    // depth first on ties. The stable sort keeps file order among equal entries.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.area != b.area ? a.area > b.area : a.bpp > b.bpp; });
    for (const Entry& entry : entries) {
        std::optional<Image> image =
            entry.data.starts_with(kPngSignature) ? decode_stb(entry.data) : decode_dib(entry.data);
        if (image) return image;
    }
    return std::nullopt;
}

// An .icns file: a list of typed chunks, some of which hold PNG data; the largest PNG wins.
std::optional<Image> decode_icns(std::string_view bytes) {
    // The length in the header is capped by the real size; the caller has checked for at least 8
    // bytes.
    const std::size_t end = std::min<std::size_t>(bytes.size(), u32be(bytes, 4));
    std::vector<std::pair<std::uint64_t, std::string_view>> pngs;
    // Each chunk is a 4-byte type followed by a big-endian length that counts these 8 bytes.
    for (std::size_t at = 8; at + 8 <= end;) {
        const std::size_t length = u32be(bytes, at + 4);
        // A length below 8 would never advance, so the first malformed chunk ends the walk.
        if (length < 8 || length > end - at) break;
        std::string_view data = bytes.substr(at + 8, length - 8);
        if (data.starts_with(kPngSignature))
            if (std::uint64_t area = png_area(data)) pngs.emplace_back(area, data);
        at += length;
    }
    std::stable_sort(pngs.begin(), pngs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& png : pngs)
        if (auto image = decode_stb(png.second)) return image;
    return std::nullopt;
}

}  // namespace

std::optional<Image> decode_picture(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.starts_with("icns")) return decode_icns(bytes);
    // The header must have a zero reserved field and a type of 1 or 2.
    if (bytes.size() >= 6 && u16le(bytes, 0) == 0 && (u16le(bytes, 2) == 1 || u16le(bytes, 2) == 2))
        return decode_ico(bytes);
    // Everything else, including empty bytes, goes to stb_image, which refuses empty input.
    return decode_stb(bytes);
}

Image shrink(Image image, int side) {
    const int longer = std::max(image.width, image.height);
    // The picture is returned unchanged when it already fits or when side is not positive.
    if (longer <= side || side <= 0) return image;
    const double scale = double(side) / longer;
    // For a 256×128 picture and side 64, the scale is 0.25, giving 64×32. For 1000×1, the height
    // rounds to 0 and is clamped to 1.
    const int w = std::clamp(int(std::lround(image.width * scale)), 1, side);
    const int h = std::clamp(int(std::lround(image.height * scale)), 1, side);
    Image out{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
    // Alpha-weighted, so transparent pixels lend no colour to the edges.
    if (!stbir_resize_uint8_generic(image.rgba.data(), image.width, image.height, 0, out.rgba.data(), w, h, 0, 4, 3, 0,
                                    STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr))
        return image;
    return out;
}

}  // namespace project_icon
