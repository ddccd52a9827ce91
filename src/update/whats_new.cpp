#include "update/whats_new.h"

#include <fstream>
#include <sstream>

#include "utf8_text/utf8_text.h"

namespace update {

std::optional<WhatsNew> take_whats_new(const std::filesystem::path& folder, std::string_view running_version) {
    auto path = folder / "whats-new.md";
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string text = buffer.str();
    if (utf8_text::to_valid(text) != text) return std::nullopt;
    std::error_code ec;
    std::filesystem::remove(path, ec);

    auto newline = text.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    std::string_view first = std::string_view(text).substr(0, newline);
    std::string_view rest = std::string_view(text).substr(newline + 1);
    if (utf8_text::trim(first) != running_version) return std::nullopt;
    return WhatsNew{std::string(running_version), std::string(utf8_text::trim(rest))};
}

}  // namespace update
