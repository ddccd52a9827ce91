/*
 * Turns diff text and working-tree files into the rows the changes window draws. tidy prepares the
 * display text of each line, split_lines cuts text into lines, and working_path picks where a file
 * lies on disk. expand_gap combines all three: it reads the file at the path working_path gives,
 * then replaces one folded Gap or End row with tidied Context lines.
 */
#include "diff/rows.h"

#include <algorithm>

#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace diff {

std::string tidy(std::string_view line) {
    std::string out;
    // Reserves up to four bytes per kept character, plus room for the ellipsis; text past the
    // limit is dropped anyway.
    out.reserve(std::min(line.size(), kMaxLineChars * 4) + 4);
    std::size_t chars = 0;
    std::size_t pos = 0;
    bool cut = false;
    auto put = [&](char32_t c) {
        utf8_text::append(out, c);
        ++chars;
    };
    while (pos < line.size()) {
        char32_t c = utf8_text::next(line, pos);
        if (c == '\r') continue;
        // The check runs before each write, so the count covers only characters that are kept. A
        // line of exactly 1,500 characters ends the loop without setting cut, so it stays whole.
        if (chars >= kMaxLineChars) {
            cut = true;
            break;
        }
        if (c == '\t') {
            // May go up to three characters past the limit; those spaces are cut below.
            for (int i = 0; i < 4; ++i) put(' ');
        } else {
            put(utf8_text::visible_char(c));
        }
    }
    if (cut || chars > kMaxLineChars) {
        // Example: 1,498 characters followed by a tab gives 1,502. The two extra one-byte spaces
        // are removed before the ellipsis goes on.
        out.resize(out.size() - (chars - std::min(chars, kMaxLineChars)));  // tab spaces past the limit
        out += " \u2026";
    }
    return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t nl = text.find('\n', begin);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(begin, end - begin);
        // Only a carriage return right before a newline is dropped; one at the very end of text
        // without a final newline is kept.
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        begin = nl + 1;
    }
    return lines;
}

std::filesystem::path working_path(const std::filesystem::path& project, const Loaded& loaded, const FileDiff& file) {
    // Untracked files, and loads whose root is unknown, resolve against the project folder.
    if (file.status == '?' || loaded.root.empty()) return project / file.path;
    return std::filesystem::path(loaded.root) / file.path;
}

void expand_gap(FileDiff& file, std::size_t index, const std::filesystem::path& full_path) {
    // An index out of range, or a Line row, leaves the rows as they are.
    if (index >= file.rows.size() || std::holds_alternative<Line>(file.rows[index])) return;
    // Only regular files, and a bounded read: this runs on the UI thread.
    auto bytes = safe_file::read_whole(full_path, kMaxWorkingFile);
    if (!bytes) return;
    std::string text = utf8_text::to_valid(*bytes);
    auto lines = split_lines(text);

    std::int64_t delta = 0;
    std::uint64_t first = 0, count = 0;
    if (auto* gap = std::get_if<Gap>(&file.rows[index])) {
        delta = gap->delta;
        first = gap->start;
        count = gap->count;
    } else {
        auto& end = std::get<End>(file.rows[index]);
        delta = end.delta;
        first = end.start;
        count = lines.size() + 1 > first ? lines.size() + 1 - first : 0;
    }
    std::vector<Row> opened;
    // Numbers are 1-based. The loop also stops at the file's last line, so a gap that reaches past
    // it opens only the lines that exist.
    for (std::uint64_t i = std::max<std::uint64_t>(first, 1); i < first + count && i <= lines.size(); ++i) {
        std::int64_t old_no = std::int64_t(i) - delta;
        opened.push_back(Line{tidy(lines[i - 1]), std::uint32_t(std::clamp<std::int64_t>(old_no, 1, UINT32_MAX)),
                              std::uint32_t(i), LineKind::Context});
    }
    // The opened lines are inserted where the gap row was erased. An empty result just removes the
    // row.
    auto at = file.rows.erase(file.rows.begin() + std::ptrdiff_t(index));
    file.rows.insert(at, std::make_move_iterator(opened.begin()), std::make_move_iterator(opened.end()));
}

}  // namespace diff
