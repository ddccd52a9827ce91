#pragma once
// Zip archives built entry by entry, hostile ones included.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ZipEntry {
    enum Kind { File, Folder, Link };
    std::string path;     // as stored, unchecked
    std::string content;  // a file's bytes, or a link's target
    Kind kind = File;
    unsigned mode = 0644;
};

void write_zip(const std::filesystem::path& zip, const std::vector<ZipEntry>& entries);

}  // namespace testing_support
