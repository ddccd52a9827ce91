#pragma once
// One entry of a folder as the tree shows it.
#include <string>

namespace explorer {

struct Entry {
    std::string name;     // for display: bytes that are not UTF-8 read as U+FFFD
    std::string path;     // the exact path, bytes as the folder gave them
    bool is_dir = false;  // following symbolic links
    bool operator==(const Entry&) const = default;
};

}  // namespace explorer
