/*
 * Parses the screenshot-mode variables and encodes and saves the captured RGBA picture.
 * Whole-number values go through parse_plus_digits, which shot_frames and parse_u8 share, and the
 * click position goes through trim and parse_float. write_image encodes into a memory buffer with
 * stb_image_write's callback writers, which hand their output to append_bytes, and opens the file
 * only after that. So an unknown extension or a failed encode never creates the image file, though
 * parent folders may already have been made.
 */
#include <stb_image_write.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "screenshot/screenshot.h"

namespace app {

namespace {

// Only a leading "+" is allowed, so "+042" gives 42 while "", "+" and "-1" give none. Before each
// step it checks that n * 10 + digit still fits in 64 bits, so a 21-digit value also gives none,
// and shot_frames then falls back to its default.
std::optional<std::uint64_t> parse_plus_digits(const char* value) {
    if (!value) return std::nullopt;
    std::string s(value);
    std::size_t i = !s.empty() && s[0] == '+' ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    std::uint64_t n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        unsigned digit = unsigned(s[i] - '0');
        if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

std::string trim(const std::string& s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// strtof also reads hex floats such as "0x1p3", so any x or p is refused first. The end pointer
// must reach the string's end, so "3 4" is refused, and isfinite refuses "inf" and "nan".
std::optional<float> parse_float(const std::string& s) {
    if (s.empty() || s.find_first_of("xXpP") != std::string::npos) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// stb calls this once per encoded chunk; context is the vector that write_image passes in.
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::string lower_extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

}  // namespace

std::uint64_t shot_frames(const char* value) { return parse_plus_digits(value).value_or(120); }

// Splits at the first comma only, so "10, 20" gives (10, 20), but "1,2,3" fails because "2,3" does
// not parse.
std::optional<std::pair<float, float>> parse_right_click(const char* value) {
    if (!value) return std::nullopt;
    std::string s(value);
    std::size_t comma = s.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = parse_float(trim(s.substr(0, comma)));
    auto y = parse_float(trim(s.substr(comma + 1)));
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}

std::optional<std::uint8_t> parse_u8(const char* value) {
    auto n = parse_plus_digits(value);
    if (!n || *n > 255) return std::nullopt;
    return std::uint8_t(*n);
}

// Each colour is multiplied by 255/a and rounded, and alpha 0 and 255 are left alone. For a = 128
// and a colour of 64: 64 × 1.9921875 = 127.5, plus 0.5 gives 128. A colour above its alpha is
// clamped to 255, and trailing bytes that make up less than one pixel are skipped.
void unpremultiply(std::vector<unsigned char>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 0 || a == 255) continue;
        float k = 255.0f / float(a);
        for (int c = 0; c < 3; ++c) {
            float v = std::trunc(float(rgba[i + c]) * k + 0.5f);
            rgba[i + c] = static_cast<unsigned char>(std::min(v, 255.0f));
        }
    }
}

std::optional<std::string> write_image(const std::string& path, int width, int height,
                                       const std::vector<unsigned char>& rgba) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);  // a failure shows up when writing
    }
    std::vector<unsigned char> encoded;
    std::string ext = lower_extension(path);
    int ok = 0;
    // Each stb writer returns 0 on failure. PNG gets a row stride of width * 4, and JPEG gets
    // quality 95.
    if (ext == ".png")
        ok = stbi_write_png_to_func(append_bytes, &encoded, width, height, 4, rgba.data(), width * 4);
    else if (ext == ".bmp")
        ok = stbi_write_bmp_to_func(append_bytes, &encoded, width, height, 4, rgba.data());
    else if (ext == ".tga")
        ok = stbi_write_tga_to_func(append_bytes, &encoded, width, height, 4, rgba.data());
    else if (ext == ".jpg" || ext == ".jpeg")
        ok = stbi_write_jpg_to_func(append_bytes, &encoded, width, height, 4, rgba.data(), 95);
    else
        return "the file extension \"" + ext + "\" names no image format this program writes (use .png)";
    if (!ok) return "the image could not be encoded";

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path + ": " + std::strerror(errno);
    bool written = std::fwrite(encoded.data(), 1, encoded.size(), f) == encoded.size();
    // errno is saved before fclose can change it. A close failure replaces it only when fwrite
    // succeeded, so the first error is the one reported.
    int saved_errno = errno;
    if (std::fclose(f) != 0 && written) written = false, saved_errno = errno;
    if (!written) return path + ": " + std::strerror(saved_errno);
    return std::nullopt;
}

}  // namespace app
