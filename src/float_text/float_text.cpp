#include "float_text/float_text.h"

#include <charconv>

namespace app {

double shortest_double(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return double(value);
    // from_chars for double needs no locale, unlike strtod.
    double out = 0;
    std::from_chars(buf, end, out);
    return out;
}

}  // namespace app
