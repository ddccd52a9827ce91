#pragma once
// Version texts of releases.
#include <string_view>

#include "update/build_version.h"

namespace update {

// The running program's version, set once in CMakeLists.txt.
inline constexpr std::string_view kRunningVersion = QUILLMESH_VERSION;

// Whether `candidate` is newer than `current`: leading "v"s dropped, pieces split at "." and read
// as numbers (anything else counts 0), compared from the first with the shorter padded by zeros.
bool newer(std::string_view candidate, std::string_view current);

}  // namespace update
