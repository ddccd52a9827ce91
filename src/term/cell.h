#pragma once
// One character cell, 12 bytes: scrollback holds 5000 lines of these per terminal.
#include <cstdint>

namespace term {

// A colour as the program asked for it: the default, one of 256 indexed colours, or 24-bit RGB.
class Color {
public:
    enum class Kind : uint8_t { Default = 0, Indexed = 1, Rgb = 2 };

    constexpr Color() = default;
    static constexpr Color indexed(uint8_t i) { return Color((uint32_t(Kind::Indexed) << 24) | i); }
    static constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) {
        return Color((uint32_t(Kind::Rgb) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
    }

    constexpr Kind kind() const { return Kind((bits_ >> 24) & 3); }
    constexpr bool is_default() const { return kind() == Kind::Default; }
    constexpr uint8_t index() const { return bits_ & 0xFF; }
    constexpr uint8_t r() const { return (bits_ >> 16) & 0xFF; }
    constexpr uint8_t g() const { return (bits_ >> 8) & 0xFF; }
    constexpr uint8_t b() const { return bits_ & 0xFF; }
    constexpr bool operator==(const Color&) const = default;
    // The colour as one number and back, for storing it.
    constexpr uint32_t bits() const { return bits_; }
    static constexpr Color from_bits(uint32_t bits) { return Color(bits & 0x3FFFFFF); }

private:
    explicit constexpr Color(uint32_t bits) : bits_(bits) {}
    uint32_t bits_ = 0;
};

enum Attr : uint16_t {
    kBold = 1 << 0,
    kDim = 1 << 1,  // never together with kBold: the last of SGR 1 and SGR 2 wins
    kItalic = 1 << 2,
    kUnderline = 1 << 3,
    kInverse = 1 << 4,
    kStrike = 1 << 5,
    kBlink = 1 << 6,
    kWide = 1 << 7,       // the character takes this cell and the next
    kWideRight = 1 << 8,  // the right half of a wide character
    // The character has combining marks: the cell holds the number of its cluster (base and
    // marks) in the screen's table instead of a code point (Screen::base, Screen::marks).
    kMarks = 1 << 9,
};

struct Cell {
    // Code point in the low 21 bits (0: empty), or a cluster's number (kMarks); attributes above.
    uint32_t packed = 0;
    Color fg;
    Color bg;

    static constexpr uint32_t kCharMask = 0x1FFFFF;

    constexpr char32_t ch() const { return char32_t(packed & kCharMask); }
    constexpr uint16_t attrs() const { return uint16_t(packed >> 21); }
    constexpr bool has(Attr a) const { return attrs() & a; }
    constexpr void set_ch(char32_t c) { packed = (packed & ~kCharMask) | (uint32_t(c) & kCharMask); }
    constexpr void set_attrs(uint16_t a) { packed = (packed & kCharMask) | (uint32_t(a) << 21); }
    // Blank and in default colours: what trailing cells of a stored line may drop.
    constexpr bool is_plain_blank() const {
        return (packed == 0 || packed == U' ') && fg.is_default() && bg.is_default();
    }
    constexpr bool operator==(const Cell&) const = default;
};

static_assert(sizeof(Cell) == 12);

}  // namespace term
