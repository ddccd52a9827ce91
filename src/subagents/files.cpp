// Small reads of the session files and the text helpers of the step labels.
#include <sys/stat.h>

#include "safe_file/safe_file.h"
#include "subagents/subagent.h"
#include "utf8_text/utf8_text.h"

namespace subagents {

std::optional<std::string> tail_of(const std::filesystem::path& path, std::size_t n) {
    // Regular files only, opened without waiting: a FIFO named like a transcript cannot block.
    auto tail = safe_file::read_tail(path, n);
    if (!tail) return std::nullopt;
    std::string text = utf8_text::to_valid(tail->text);
    if (tail->cut)
        if (auto newline = text.find('\n'); newline != std::string::npos) text.erase(0, newline + 1);
    return text;
}

std::uint64_t mtime_ms(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return safe_file::mtime_ms(st);
}

std::string one_line(std::string_view text, std::size_t n) {
    while (!text.empty()) {
        std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        line = utf8_text::trim(line);
        if (line.empty()) continue;
        if (utf8_text::length(line) <= n) return std::string(line);
        return std::string(utf8_text::first_chars(line, n)) + "\u2026";
    }
    return {};
}

}  // namespace subagents
