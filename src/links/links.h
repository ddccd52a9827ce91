#pragma once
// Web addresses and file paths (with an optional line and column) in a row of terminal text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace links {

struct Url {
    std::string address;
    bool operator==(const Url&) const = default;
};

struct File {
    std::filesystem::path path;
    std::optional<uint32_t> line;
    std::optional<uint32_t> col;  // only together with a line
    bool operator==(const File&) const = default;
};

using Link = std::variant<Url, File>;

// A link with its span in the row's characters: [start, end).
struct Found {
    Link link;
    size_t start = 0, end = 0;
};

// White space, NUL, quotes, brackets, "<>|,", box drawing and blocks (U+2500–U+259F) and the
// technical symbols agents draw frames with (U+23BA–U+23FF). A link never holds one.
bool is_delim(char32_t c);

// The link around `column` of `row`. A web address that runs to the end of the row continues
// with the next row's leading characters. File paths must exist: relative ones are looked up
// in `cwd` (none without one), "~/" in the home folder; a "a/" or "b/" prefix of a diff is
// dropped when only the rest exists.
std::optional<Found> find(std::u32string_view row, std::optional<std::u32string_view> next_row, size_t column,
                          const std::string& cwd);

// The text to copy: the address, or the path with ":line" and ":col" when present.
std::string text(const Link& link);

}  // namespace links
