#pragma once
// What the changes window says in place of a file's lines when it has none to show.
#include <optional>
#include <string>

#include "diff/rows.h"

namespace diff {

// None when the file's rows show the change.
std::optional<std::string> file_note(const FileDiff& file);

}  // namespace diff
