#include "main/args.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace entry {

std::optional<std::string> screenshot_path(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--screenshot") continue;
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> screenshot_size(const char* text, int min_width, int min_height) {
    if (!text) return std::nullopt;
    std::string_view s(text);
    std::size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    auto [we, wec] = std::from_chars(s.data(), s.data() + x, w);
    auto [he, hec] = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
    if (wec != std::errc() || hec != std::errc() || we != s.data() + x || he != s.data() + s.size())
        return std::nullopt;
    constexpr int kLargest = 8192;
    if (w <= 0 || h <= 0 || w > kLargest || h > kLargest) return std::nullopt;
    return std::pair(std::max(w, min_width), std::max(h, min_height));
}

}  // namespace entry
