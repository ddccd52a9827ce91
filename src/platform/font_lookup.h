#pragma once
// Finds installed font files through fontconfig: by exact family name, and by a character that
// the program's own faces lack.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FontFile {
    std::string path;
    int index = 0;  // face inside a collection
    bool operator==(const FontFile&) const = default;
};

// The regular (upright, normal weight) face of the family, or its closest face when it has no
// regular one; none when no installed font has exactly this family name.
std::optional<FontFile> find_font_family(const std::string& family);

// Installed faces that claim to cover the character, best first for the generic family
// ("monospace" or "sans-serif"). Empty when no installed face has it. Thread-safe.
std::vector<FontFile> find_fonts_for_char(char32_t c, const char* generic_family);

}  // namespace platform
