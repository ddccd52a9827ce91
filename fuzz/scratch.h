#pragma once
// Temporary folders the harnesses write their files in.
#include <filesystem>
#include <string_view>

namespace fuzz {

// A new empty folder under the temporary directory, removed with everything in it when the
// process exits normally (libFuzzer's time or run limit, the end of the replay test).
std::filesystem::path scratch_folder(std::string_view name);

}  // namespace fuzz
