#pragma once
// One loaded diff as the changes window shows it: changed files, each a list of rows, with
// unchanged stretches folded into gap rows that can be opened later.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace diff {

enum class Mode { Uncommitted, Branch };

enum class LineKind : std::uint8_t { Context = 0, Added = 1, Removed = 2 };

struct Line {
    std::string text;  // prepared by tidy()
    std::uint32_t old_no = 0;
    std::uint32_t new_no = 0;
    LineKind kind = LineKind::Context;
    bool operator==(const Line&) const = default;
};

// `count` hidden unchanged lines, new-side numbers start … start+count-1; old = new - delta.
struct Gap {
    std::int64_t delta = 0;
    std::uint32_t start = 0;
    std::uint32_t count = 0;
    bool operator==(const Gap&) const = default;
};

// Everything of the new version from `start` on is unchanged and hidden.
struct End {
    std::int64_t delta = 0;
    std::uint32_t start = 0;
    bool operator==(const End&) const = default;
};

using Row = std::variant<Line, Gap, End>;

struct FileDiff {
    std::string path;  // the real name (git's quoting undone), relative to Loaded::root; untracked: to the project
    std::vector<Row> rows;
    std::optional<std::string> old_path;
    char status = 'M';  // M, A, D, R, or ? for untracked
    std::uint32_t added = 0;
    std::uint32_t removed = 0;
    bool binary = false;
    bool too_large = false;
    bool unreadable = false;  // an untracked file that is not a regular file, or could not be read
    // git's modes ("100644"), where its diff gives them: the old one of a deleted file or a mode
    // change, the new one of an added file or a mode change.
    std::string old_mode = {}, new_mode = {};
};

struct Loaded {
    std::vector<FileDiff> files;
    std::optional<std::string> main;
    std::optional<std::string> message;
    std::uint64_t signature = 0;
    // The repository's top folder, which tracked paths are relative to (it differs from the
    // project folder when the project is a subfolder); empty when unknown.
    std::string root;
};

// Rows per file beyond which a file shows as too large.
inline constexpr std::size_t kMaxRows = 40000;
// Characters of one line that are shown.
inline constexpr std::size_t kMaxLineChars = 1500;
// Largest working-tree file read to open a gap or count its lines.
inline constexpr std::size_t kMaxWorkingFile = 64u << 20;

// One line of file text as shown: tabs as four spaces, carriage returns gone, invalid UTF-8 and
// control characters made visible and harmless, at most 1,500 characters then " …".
std::string tidy(std::string_view line);

// Splits text into lines at "\n" (a "\r" before it goes too); no line after a final "\n".
std::vector<std::string_view> split_lines(std::string_view text);

// Where a file of the result lies on disk: untracked files below the project folder, tracked
// ones below the repository's top folder.
std::filesystem::path working_path(const std::filesystem::path& project, const Loaded& loaded, const FileDiff& file);

// Opens the gap or end row at `index` with the lines of the working-tree file at `full_path`.
// A line row, or a file that cannot be read, changes nothing.
void expand_gap(FileDiff& file, std::size_t index, const std::filesystem::path& full_path);

}  // namespace diff
