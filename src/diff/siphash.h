#pragma once
// SipHash-1-3 with both keys zero, fed bit by bit: a cheap 64-bit fingerprint of what a
// load saw, so that equal loads compare equal.
#include <cstdint>
#include <string_view>

namespace diff {

class SipHasher {
public:
    void write(std::string_view bytes);
    void write_u8(std::uint8_t v);
    void write_u32(std::uint32_t v);  // little-endian, as the other fixed-width writes
    void write_u64(std::uint64_t v);
    std::uint64_t finish() const;

private:
    void absorb(std::uint64_t m);
    std::uint64_t v0_ = 0x736f6d6570736575ull, v1_ = 0x646f72616e646f6dull, v2_ = 0x6c7967656e657261ull,
                  v3_ = 0x7465646279746573ull;
    std::uint64_t tail_ = 0;  // bytes not yet absorbed, low byte first
    unsigned tail_len_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace diff
