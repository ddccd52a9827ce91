#pragma once
// The release site and the public key this build trusts: build settings, defined in a file
// that CMake generates.
#include <string_view>

namespace update {

extern const std::string_view kBuiltInSite;  // "https://host/"
extern const std::string_view kBuiltInKey;   // PEM

}  // namespace update
