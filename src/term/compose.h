#pragma once
// Canonical composition of a character and the combining marks that follow it, as NFC composes
// them: a font that has "é" draws it better than "e" with an accent placed over it.
#include <string>
#include <string_view>

namespace term {

struct Composed {
    char32_t base;
    std::u32string_view rest;  // the marks that did not compose, in order
};

// Composes marks into the base one after another, while each one has a composition.
Composed compose(char32_t base, std::u32string_view marks);

}  // namespace term
