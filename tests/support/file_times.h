#pragma once
// Modification times for fixtures, in ms since the epoch, as the session scans read them.
#include <cstdint>
#include <filesystem>

namespace testing_support {

// Sets the modification time of a file, folder or link itself (the link is not followed).
void set_mtime_ms(const std::filesystem::path& path, std::uint64_t ms);

}  // namespace testing_support
