#pragma once
// Files that must survive a crash or a power cut whole: written under a temporary name, flushed
// to the disk, renamed over the target in one step, and the folder flushed so the rename sticks.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// Makes the folder and its missing parents with `mode`; true when it is a folder afterwards.
bool make_dirs(const std::filesystem::path& dir, mode_t mode = 0700);

// Writes `bytes` to `target` through `target` + `tmp_suffix`. On failure the previous target is
// intact and the temporary file is gone. Writers that may race for one target each need their
// own suffix.
bool write_durably(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600,
                   std::string_view tmp_suffix = ".tmp");
// The same through a temporary file of any name in the target's folder (a hidden one, say, that
// a sync tool leaves alone).
bool write_durably_via(const std::filesystem::path& target, const std::filesystem::path& tmp, std::string_view bytes,
                       mode_t mode = 0600);

}  // namespace app
