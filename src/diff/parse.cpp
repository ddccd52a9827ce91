/*
 * Turns the text of a git diff into one FileDiff per file. parse feeds each line to a Parser,
 * which holds the file being built. A "diff --git" line closes the previous file and opens the
 * next, "@@" lines open a hunk, hunk lines become rows and counts, and other lines are header
 * lines that set status, modes, names and the binary flag. After the last line, finish closes the
 * final file.
 */
#include "diff/parse.h"

#include <charconv>

namespace diff {

namespace {

// substr clamps to s's length, so a prefix longer than s compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A quoted name undone, an unquoted one as it is: names with quotes, backslashes or control
// characters come quoted, and the program needs the real name to find the file.
std::string real_name(std::string_view text) {
    // unquote fails on unquoted text and on malformed escapes; both cases keep the text as it
    // stands.
    if (auto name = unquote(text)) return *name;
    return std::string(text);
}

std::string_view without_side(std::string_view name) {
    // Removes one leading "a/" or "b/" only.
    if (starts_with(name, "a/") || starts_with(name, "b/")) name.remove_prefix(2);
    return name;
}

// The new-side name of "diff --git <a> <b>". Text diffs correct it from their "+++ " line;
// binary and mode-only changes have only this line.
std::string header_path(std::string_view rest) {
    // Quoted new name at the end: the opening quote must follow a space. Example: "a/x y" "b/x y"
    // unquotes the second to b/x y and gives x y.
    if (rest.size() >= 2 && rest.back() == '"') {
        std::size_t open = rest.rfind('"', rest.size() - 2);
        if (open != std::string_view::npos && open > 0 && rest[open - 1] == ' ')
            if (auto b = unquote(rest.substr(open))) return std::string(without_side(*b));
    }
    if (!rest.empty() && rest.front() == '"') {
        // A quoted old name, then the new one unquoted.
        std::size_t close = 1;
        while (close < rest.size() && rest[close] != '"') close += rest[close] == '\\' ? 2 : 1;
        // Example: "a/q\"r" b/s gives s.
        if (close + 2 < rest.size() && rest[close + 1] == ' ') return std::string(without_side(rest.substr(close + 2)));
    }
    // "a/P b/P": the same name twice, which may itself hold " b/".
    if (rest.size() >= 5 && (rest.size() - 5) % 2 == 0 && starts_with(rest, "a/")) {
        std::size_t n = (rest.size() - 5) / 2;
        if (rest.substr(2, n) == rest.substr(n + 5) && rest.substr(n + 2, 3) == " b/")
            return std::string(rest.substr(2, n));
    }
    // Different names, as in a rename: the new name is taken as everything after the last " b/".
    std::size_t b = rest.rfind(" b/");
    if (b != std::string_view::npos) return std::string(rest.substr(b + 3));
    return std::string(rest);
}

// A mode as git writes it, six octal digits; anything else is left out.
std::string mode_of(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Leading spaces are skipped first, so " 100644" from "new file mode 100644" passes.
    if (text.size() != 6) return {};
    for (char c : text)
        if (c < '0' || c > '7') return {};
    return std::string(text);
}

// The digit check rejects empty text and any sign; from_chars then fails on values above
// 4294967295.
bool parse_u32(std::string_view s, std::uint32_t& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "12" or "12,5": the start number.
bool range_start(std::string_view range, std::uint32_t& start) {
    std::size_t comma = range.find(',');
    std::uint32_t count = 0;
    // The count is parsed only to check it: "12,x" fails.
    if (comma != std::string_view::npos && !parse_u32(range.substr(comma + 1), count)) return false;
    return parse_u32(range.substr(0, comma), start);
}

// Holds the file being built and its line numbers across the lines that parse feeds in.
struct Parser {
    std::vector<FileDiff> files;
    std::optional<FileDiff> file;
    bool in_hunk = false;
    // Old-side and new-side numbers of the next hunk line; each new file starts both at 1.
    std::uint32_t next_old = 1, next_new = 1;

    // The new-side offset against the old side, e.g. 3 after a hunk that adds three lines. It is
    // signed 64-bit, so a negative offset fits.
    std::int64_t delta() const { return std::int64_t(next_new) - std::int64_t(next_old); }

    void finish() {
        if (!file) return;
        // A file that has rows ends with an End row carrying the final offset and the next
        // new-side line. Deleted files have no new side and get none.
        if (!file->rows.empty() && file->status != 'D') file->rows.push_back(End{delta(), next_new});
        // The rows are dropped and their memory freed, while the added and removed counts stay.
        if (file->rows.size() > kMaxRows) {
            file->rows.clear();
            file->rows.shrink_to_fit();
            file->too_large = true;
        }
        files.push_back(std::move(*file));
        file.reset();
    }

    void hunk_header(std::string_view line) {
        // Skips "@@ " and cuts the ranges at the closing " @@".
        std::string_view ranges = line.substr(3);
        std::size_t close = ranges.find(" @@");
        if (close != std::string_view::npos) ranges = ranges.substr(0, close);
        auto starts = hunk_starts(ranges);
        if (!starts) return;
        // A start of 0, as in "@@ -0,0 +1,3 @@", is clamped to 1.
        std::uint32_t old_start = std::max<std::uint32_t>(starts->first, 1);
        std::uint32_t new_start = std::max<std::uint32_t>(starts->second, 1);
        in_hunk = true;
        if (new_start > next_new && file->status != 'A')
            file->rows.push_back(Gap{delta(), next_new, new_start - next_new});
        next_old = old_start;
        next_new = new_start;
    }

    // False when the line ends the hunk.
    bool hunk_line(std::string_view line) {
        // An empty line counts as context.
        char first = line.empty() ? ' ' : line.front();
        // The marker line changes neither the rows nor the line numbers.
        if (first == '\\') return true;  // "\ No newline at end of file"
        LineKind kind;
        if (first == ' ')
            kind = LineKind::Context;
        else if (first == '+')
            kind = LineKind::Added;
        else if (first == '-')
            kind = LineKind::Removed;
        else
            return false;
        // Rows are added until one past kMaxRows, enough for finish to mark the file too large;
        // the counting below goes on for every line.
        if (file->rows.size() <= kMaxRows)
            file->rows.push_back(Line{tidy(line.empty() ? line : line.substr(1)), next_old, next_new, kind});
        switch (kind) {
            case LineKind::Context:
                ++next_old;
                ++next_new;
                break;
            case LineKind::Added:
                ++file->added;
                ++next_new;
                break;
            case LineKind::Removed:
                ++file->removed;
                ++next_old;
                break;
        }
        return true;
    }

    void header_line(std::string_view line) {
        if (starts_with(line, "new file mode")) {
            file->status = 'A';
            file->new_mode = mode_of(line.substr(13));
        } else if (starts_with(line, "deleted file mode")) {
            file->status = 'D';
            file->old_mode = mode_of(line.substr(17));
        } else if (starts_with(line, "old mode ")) {
            file->old_mode = mode_of(line.substr(9));
        } else if (starts_with(line, "new mode ")) {
            file->new_mode = mode_of(line.substr(9));
        } else if (starts_with(line, "rename from ")) {
            file->old_path = real_name(line.substr(12));
            file->status = 'R';
        } else if (starts_with(line, "rename to ")) {
            file->path = real_name(line.substr(10));
        } else if (starts_with(line, "Binary files ") || line == "GIT binary patch") {
            file->binary = true;
        } else if (starts_with(line, "+++ ") || (starts_with(line, "--- ") && file->status == 'D')) {
            if (auto name = strip_side(line.substr(4))) file->path = std::move(*name);
        }
    }

    void line(std::string_view line) {
        // Each header starts a fresh file: it closes the previous one, clears in_hunk and resets
        // both line numbers.
        if (starts_with(line, "diff --git ")) {
            finish();
            file.emplace();
            file->path = header_path(line.substr(11));
            in_hunk = false;
            next_old = next_new = 1;
            return;
        }
        // Lines before the first "diff --git" are ignored.
        if (!file) return;
        if (starts_with(line, "@@")) {
            // An "@@" line with no space after it is dropped.
            if (line.size() >= 3 && line[2] == ' ') hunk_header(line);
            return;
        }
        if (in_hunk && hunk_line(line)) return;
        // Any line that is not a hunk line ends the hunk and is read as a header line.
        in_hunk = false;
        header_line(line);
    }
};

}  // namespace

// Returns none when the text is not wrapped in quotes, holds an unescaped quote, ends in a lone
// backslash, or has a bad octal escape.
std::optional<std::string> unquote(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // i moves to the escape letter, which must come before the closing quote.
        if (++i + 1 >= text.size()) return std::nullopt;
        char e = text[i];
        switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'v':
                out += '\v';
                break;
            case 'f':
                out += '\f';
                break;
            case 'r':
                out += '\r';
                break;
            case '"':
            case '\\':
                out += e;
                break;
            default: {
                // An octal escape needs three digits before the closing quote, and the first digit
                // must be 0 to 3, so the value fits in a byte: \101 gives 1*64 + 0*8 + 1 = 65.
                if (e < '0' || e > '3' || i + 3 > text.size() - 1) return std::nullopt;
                int value = 0;
                for (int k = 0; k < 3; ++k, ++i) {
                    char d = text[i];
                    if (d < '0' || d > '7') return std::nullopt;
                    value = value * 8 + (d - '0');
                }
                // The digit loop leaves i just past the third digit; stepping back one makes up
                // for the outer loop's ++i.
                --i;
                out += char(value);
            }
        }
    }
    return out;
}

// Example: "-12,5 +14,7" gives (12, 14). The new range stops at the next space, so any trailing
// text is ignored.
std::optional<std::pair<std::uint32_t, std::uint32_t>> hunk_starts(std::string_view ranges) {
    std::size_t space = ranges.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view old_range = ranges.substr(0, space);
    std::string_view new_range = ranges.substr(space + 1);
    new_range = new_range.substr(0, new_range.find(' '));
    if (old_range.size() < 2 || old_range[0] != '-' || new_range.size() < 2 || new_range[0] != '+') return std::nullopt;
    std::uint32_t old_start = 0, new_start = 0;
    if (!range_start(old_range.substr(1), old_start) || !range_start(new_range.substr(1), new_start))
        return std::nullopt;
    return std::pair{old_start, new_start};
}

// Trailing tabs are removed, and "/dev/null" means the file does not exist on this side.
std::optional<std::string> strip_side(std::string_view text) {
    while (!text.empty() && text.back() == '\t') text.remove_suffix(1);
    if (text == "/dev/null") return std::nullopt;
    std::string name = real_name(text);
    return std::string(without_side(name));
}

std::vector<FileDiff> parse(std::string_view text) {
    Parser parser;
    for (std::string_view line : split_lines(text)) parser.line(line);
    // The last file has no following "diff --git" to close it, so finish is called once more here.
    parser.finish();
    return std::move(parser.files);
}

}  // namespace diff
