// One picture to the pixels of an icon: read with a size cap, decoded in process, shrunk, and
// kept as a PNG in the cache folder.
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>

#include "gui/color.h"
#include "project_icon/decode.h"
#include "safe_file/durable_file.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace project_icon {

namespace {

void append_bytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

// Loader threads of two keys may convert the same picture at once: each writes under a name of
// its own and the rename decides.
void write_cache(const std::filesystem::path& dir, const std::string& path_text, const Image& image) {
    if (!app::make_dirs(dir)) return;
    std::string png;
    if (!stbi_write_png_to_func(append_bytes, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4))
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%llx.png", static_cast<unsigned long long>(path_hash(path_text)));
    app::write_durably(dir / name, png, 0600, ".tmp-" + std::to_string(::gettid()));
}

}  // namespace

std::uint64_t path_hash(std::string_view path) {
    std::uint64_t value = 0x14650fb0739d0383ull;
    for (char byte : path) value = (value ^ std::uint8_t(byte)) * 0x100000001b3ull;
    return value;
}

std::optional<Pixels> load(const std::filesystem::path& picture,
                           const std::optional<std::filesystem::path>& cache_dir) {
    std::optional<std::string> bytes = safe_file::read_whole(picture, kMaxFileBytes);
    if (!bytes) return std::nullopt;
    std::optional<Image> decoded = decode_picture(*bytes);
    if (!decoded) return std::nullopt;
    Image image = shrink(std::move(*decoded), kIconSide);
    if (cache_dir) write_cache(*cache_dir, utf8_text::to_valid(picture.string()), image);

    Pixels pixels{image.width, image.height, std::move(image.rgba)};
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        gui::Color c =
            gui::Color::unmultiplied(pixels.rgba[i], pixels.rgba[i + 1], pixels.rgba[i + 2], pixels.rgba[i + 3]);
        pixels.rgba[i] = c.r;
        pixels.rgba[i + 1] = c.g;
        pixels.rgba[i + 2] = c.b;
    }
    return pixels;
}

}  // namespace project_icon
