#pragma once
// A digest of text that is made from the digests of its pieces, in order: the screen keeps one
// per row and joins them, so telling whether its text changed costs only the rows that did.
#include <cstdint>
#include <string_view>

namespace term {

// A polynomial hash modulo the prime 2^61 - 1 over the text's code points. Equal texts give equal
// digests; two different texts of n characters give the same one with a chance of about n / 2^61.
class TextDigest {
public:
    // One more character; an invalid code point counts as U+FFFD, as in the UTF-8 text.
    void add(char32_t c) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        hash_ = sum(times(hash_, kBase), c);
        scale_ = times(scale_, kBase);
    }
    // The text of `other` after this one's.
    void add(const TextDigest& other) {
        hash_ = sum(times(hash_, other.scale_), other.hash_);
        scale_ = times(scale_, other.scale_);
    }
    uint64_t value() const { return hash_; }

    // The digest of UTF-8 text (each invalid sequence as U+FFFD).
    static uint64_t of(std::string_view text);

private:
    static constexpr uint64_t kPrime = (uint64_t(1) << 61) - 1;
    static constexpr uint64_t kBase = 0x1D3F1A2B47C5E69ull % kPrime;

    static uint64_t reduce(uint64_t x) { return x >= kPrime ? x - kPrime : x; }
    static uint64_t sum(uint64_t a, uint64_t b) { return reduce(a + b); }
    static uint64_t times(uint64_t a, uint64_t b) {
        unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
        return reduce((uint64_t(m) & kPrime) + uint64_t(m >> 61));
    }

    uint64_t hash_ = 0;
    uint64_t scale_ = 1;  // kBase to the power of the length
};

}  // namespace term
