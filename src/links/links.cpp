#include "links/links.h"

#include <charconv>
#include <system_error>

#include "platform/home_folder.h"
#include "utf8_text/utf8_text.h"

namespace links {

namespace {

// Punctuation and closing brackets that end a sentence are trimmed from the end of a word.
constexpr std::u32string_view kTrailing = U".,;:!?)]'\"`>";

std::u32string_view trim_trailing(std::u32string_view s) {
    while (!s.empty() && kTrailing.find(s.back()) != std::u32string_view::npos) s.remove_suffix(1);
    return s;
}

// The error_code overload makes a path that cannot be checked count as absent instead of throwing.
bool path_exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

std::optional<uint32_t> number(std::u32string_view s) {
    // Ten digits at most. from_chars still rejects a value above the uint32_t range, such as
    // "9999999999".
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::string ascii;
    for (char32_t c : s) {
        if (c < U'0' || c > U'9') return std::nullopt;
        ascii += char(c);
    }
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

// "path:line" or "path:line:col" at the end of the text; otherwise the whole text is the path.
struct Position {
    std::u32string_view path;
    std::optional<uint32_t> line, col;
};

Position split_position(std::u32string_view text) {
    Position p{text, {}, {}};
    size_t colon = text.rfind(U':');
    if (colon == std::u32string_view::npos) return p;
    auto last = number(text.substr(colon + 1));
    if (!last) return p;
    std::u32string_view before = text.substr(0, colon);
    size_t colon2 = before.rfind(U':');
    if (colon2 != std::u32string_view::npos)
        if (auto first = number(before.substr(colon2 + 1))) return {before.substr(0, colon2), first, last};
    return {before, last, {}};
}

std::optional<std::filesystem::path> resolve(const std::string& path, const std::string& cwd) {
    namespace fs = std::filesystem;
    // "~/" counts from the home folder, and no link is found when that is unknown.
    if (path.starts_with("~/")) {
        auto home = platform::home_folder();
        if (!home) return std::nullopt;
        return *home / path.substr(2);
    }
    if (path.starts_with("/")) return fs::path(path);
    // Relative to the program's own folder would be a guess: no working folder, no link.
    if (cwd.empty()) return std::nullopt;
    fs::path joined = fs::path(cwd) / path;
    // A relative path starting "a/" or "b/" that does not exist is tried again without those two
    // characters.
    if (!path_exists(joined) && (path.starts_with("a/") || path.starts_with("b/"))) {
        fs::path rest = fs::path(cwd) / path.substr(2);
        if (path_exists(rest)) return rest;
    }
    return joined;
}

std::optional<Found> find_url(std::u32string_view row, std::optional<std::u32string_view> next_row, size_t column,
                              size_t start, std::u32string_view word) {
    std::u32string_view scheme = U"https://";
    size_t at = word.find(scheme);
    if (at == std::u32string_view::npos) {
        scheme = U"http://";
        at = word.find(scheme);
    }
    if (at == std::u32string_view::npos) return std::nullopt;
    size_t q = start + at;
    // A click left of the scheme, on text that starts the same word, is no link.
    if (column < q) return std::nullopt;
    std::u32string address(word.substr(at));
    // When the word runs to the row's end, the leading non-delimiter characters of the next row
    // are added, so an address wrapped onto two rows is read whole.
    if (next_row && start + word.size() == row.size()) {
        size_t n = 0;
        while (n < next_row->size() && !is_delim((*next_row)[n])) ++n;
        address += next_row->substr(0, n);
    }
    std::u32string_view trimmed = trim_trailing(address);
    // The span is clipped to this row even when the address goes on into the next.
    size_t end = std::min(row.size(), q + trimmed.size());
    // The scheme alone is no address.
    if (trimmed.size() <= scheme.size() || column >= end) return std::nullopt;
    return Found{Url{utf8_text::encode(trimmed)}, q, end};
}

}  // namespace

bool is_delim(char32_t c) {
    if (c == 0 || utf8_text::is_white_space(c)) return true;
    if (std::u32string_view(U"\"'`<>()[]{}|,").find(c) != std::u32string_view::npos) return true;
    // Characters from the box-drawing and block ranges starting at 0x2500, and from the range
    // 0x23BA to 0x23FF, also end a word, so a frame drawn around text is not taken into it.
    return (c >= 0x2500 && c <= 0x259F) || (c >= 0x23BA && c <= 0x23FF);
}

std::optional<Found> find(std::u32string_view row, std::optional<std::u32string_view> next_row, size_t column,
                          const std::string& cwd) {
    if (column >= row.size() || is_delim(row[column])) return std::nullopt;
    size_t start = column, end = column;
    while (start > 0 && !is_delim(row[start - 1])) --start;
    while (end < row.size() && !is_delim(row[end])) ++end;
    std::u32string_view word = row.substr(start, end - start);

    // A word holding a scheme is only tried as an address; when that fails, it is not tried as a
    // path.
    if (word.find(U"http://") != std::u32string_view::npos || word.find(U"https://") != std::u32string_view::npos)
        return find_url(row, next_row, column, start, word);

    if (word.starts_with(U"localhost:") || word.starts_with(U"127.0.0.1:")) {
        std::u32string_view trimmed = trim_trailing(word);
        size_t span_end = start + trimmed.size();
        if (column >= span_end) return std::nullopt;
        return Found{Url{"http://" + utf8_text::encode(trimmed)}, start, span_end};
    }

    size_t dropped = 0;
    while (dropped < word.size() && (word[dropped] == U'(' || word[dropped] == U'@')) ++dropped;
    std::u32string_view text = trim_trailing(word.substr(dropped));
    Position pos = split_position(text);
    // Text needs a '/' or a '.' to be taken as a path, and anything holding "://" is not one.
    bool looks_like_path = pos.path.find_first_of(U"/.") != std::u32string_view::npos;
    if (!looks_like_path || pos.path.find(U"://") != std::u32string_view::npos) return std::nullopt;
    size_t span_start = start + dropped, span_end = span_start + text.size();
    if (column < span_start || column >= span_end) return std::nullopt;
    auto resolved = resolve(utf8_text::encode(pos.path), cwd);
    // Only a path that exists gives a link.
    if (!resolved || !path_exists(*resolved)) return std::nullopt;
    return Found{File{*resolved, pos.line, pos.col}, span_start, span_end};
}

std::string text(const Link& link) {
    if (const Url* url = std::get_if<Url>(&link)) return url->address;
    const File& file = std::get<File>(link);
    // to_valid makes the text valid UTF-8 whatever bytes the path holds. A column is written only
    // after a line.
    std::string out = utf8_text::to_valid(file.path.string());
    if (file.line) {
        out += ":" + std::to_string(*file.line);
        if (file.col) out += ":" + std::to_string(*file.col);
    }
    return out;
}

}  // namespace links
