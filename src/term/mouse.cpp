/*
 * Builds the bytes of one mouse report in the encoding the program chose, and turns wheel movement
 * into whole lines while carrying the leftover fraction from frame to frame in a value the caller
 * keeps.
 */
#include "term/mouse.h"

#include <cmath>

#include "utf8_text/utf8_text.h"

namespace term {

std::string mouse_report_bytes(MouseEncoding encoding, uint8_t code, const gui::Modifiers& mods, uint16_t row,
                               uint16_t col, bool pressed) {
    // Modifiers add bits to the button code: shift 4, alt 8, ctrl 16, so the primary button (0)
    // with shift and ctrl is sent as 20.
    unsigned c = code + (mods.shift ? 4 : 0) + (mods.alt ? 8 : 0) + (mods.ctrl ? 16 : 0);
    if (encoding == MouseEncoding::Sgr)
        return "\x1b[<" + std::to_string(c) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
               (pressed ? "M" : "m");
    // The other encodings cannot say which button was released.
    if (!pressed) c = (c & ~3u) | 3u;
    if (encoding == MouseEncoding::Urxvt)
        return "\x1b[" + std::to_string(c + 32) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + "M";
    // The classic and UTF-8 forms add 32 to the code and 33 to each 0-based coordinate (32 plus
    // one for 1-based), so column 0 goes out as 33.
    unsigned values[3] = {c + 32, unsigned(col) + 33, unsigned(row) + 33};
    std::string out = "\x1b[M";
    for (unsigned v : values) {
        if (encoding == MouseEncoding::Utf8) {
            // A program in this mode reads its input as UTF-8: raw bytes past 127 would not decode.
            if (v > 2047) return {};
            utf8_text::append(out, char32_t(v));
        } else {
            if (v > 255) return {};
            out += char(v);
        }
    }
    return out;
}

// With line_height 16 and rest 0, points 40 give total 40, two lines and rest 8; a following -5
// has the other sign, so rest drops to 0 and -5 gives no line and rest -5.
int wheel_lines(float points, float line_height, float& rest) {
    // A non-positive line height yields no lines and leaves rest as it was.
    if (line_height <= 0) return 0;
    if (points != 0 && std::signbit(points) != std::signbit(rest)) rest = 0;
    float total = points + rest;
    int n = int(std::trunc(total / line_height));
    rest = total - float(n) * line_height;
    return n;
}

}  // namespace term
