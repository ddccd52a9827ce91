#pragma once
// Unpacking a release archive.
#include <filesystem>
#include <optional>
#include <string>

namespace update {

// Unpacks the zip archive into `into` (created when missing). Only folders, regular files and
// symbolic links are taken; an entry with an absolute path or a ".." part, a link that leads out
// of `into`, or anything else refuses the whole archive. The error text on failure; what was
// unpacked so far stays.
std::optional<std::string> unpack_zip(const std::filesystem::path& zip, const std::filesystem::path& into);

}  // namespace update
