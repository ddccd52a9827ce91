#pragma once
// Finds an installed font file by its exact family name through fontconfig.
#include <optional>
#include <string>

namespace platform {

struct FontFile {
    std::string path;
    int index = 0;  // face inside a collection
};

// The regular (upright, normal weight) face of the family, or its closest face when it has no
// regular one; none when no installed font has exactly this family name.
std::optional<FontFile> find_font_family(const std::string& family);

}  // namespace platform
