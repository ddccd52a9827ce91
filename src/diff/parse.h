#pragma once
// Reading git's unified diff (as `git diff -M -U3` prints it) into files and rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diff/rows.h"

namespace diff {

// The files of a diff, in the diff's order. Each file ends with an End row when it has rows
// (deleted files excepted); the collector settles those against the working tree.
std::vector<FileDiff> parse(std::string_view text);

// Old and new start numbers of a hunk header's ranges ("-1,3 +1,4"); none when they don't parse.
std::optional<std::pair<std::uint32_t, std::uint32_t>> hunk_starts(std::string_view ranges);

// The name on a "--- " or "+++ " line (without its a/ or b/), none for /dev/null.
std::optional<std::string> strip_side(std::string_view text);

// git's C-style quoting ("a\tb\303\251") undone; none unless `text` is exactly one quoted string.
std::optional<std::string> unquote(std::string_view text);

}  // namespace diff
