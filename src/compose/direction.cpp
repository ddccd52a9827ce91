#include "compose/direction.h"

#include <fribidi.h>

#include "bidi/bidi.h"

namespace compose {

namespace {

bool is_ltr_letter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // FriBidi's strong left-to-right class stands in for "alphabetic" above Latin-1's signs.
    return c >= 0xAA && fribidi_get_bidi_type(FriBidiChar(c)) == FRIBIDI_TYPE_LTR;
}

}  // namespace

bool is_rtl_line(std::u32string_view line) {
    for (char32_t c : line) {
        if (bidi::is_rtl(c)) return true;
        if (is_ltr_letter(c)) return false;
    }
    return false;
}

}  // namespace compose
