/*
 * Accumulates bytes into a 64-bit hash in the SipHash shape. write buffers bytes into 8-byte
 * little-endian words and runs absorb on each full word; the fixed-width writes feed little-endian
 * bytes through write. finish works on copies of the state, folding the last partial word with the
 * low byte of the total length and running three more rounds. Because of the copies, finish can be
 * called at any point and writing can continue afterwards.
 */
#include "diff/siphash.h"

namespace diff {

namespace {

// b is only ever 13, 16, 17, 21 or 32 here, so both shifts stay within 1..63.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

}  // namespace

void SipHasher::absorb(std::uint64_t m) {
    v3_ ^= m;
    round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
}

void SipHasher::write(std::string_view bytes) {
    length_ += bytes.size();
    std::size_t i = 0;
    // First, the word left partly filled by an earlier call is completed, so split writes hash the
    // same as one write.
    while (i < bytes.size() && tail_len_ != 0) {
        tail_ |= std::uint64_t(std::uint8_t(bytes[i++])) << (8 * tail_len_);
        if (++tail_len_ == 8) {
            absorb(tail_);
            tail_ = 0;
            tail_len_ = 0;
        }
    }
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t m = 0;
        // The loop assembles bytes with the first byte lowest, so the result does not depend on
        // the host's byte order.
        for (int k = 7; k >= 0; --k) m = (m << 8) | std::uint8_t(bytes[i + k]);
        absorb(m);
    }
    // Fewer than 8 bytes remain here, so tail_len_ stays at 7 or below.
    for (; i < bytes.size(); ++i) tail_ |= std::uint64_t(std::uint8_t(bytes[i])) << (8 * tail_len_++);
}

void SipHasher::write_u8(std::uint8_t v) { write(std::string_view(reinterpret_cast<const char*>(&v), 1)); }

void SipHasher::write_u32(std::uint32_t v) {
    char b[4];
    for (int k = 0; k < 4; ++k) b[k] = char((v >> (8 * k)) & 0xff);
    write(std::string_view(b, 4));
}

void SipHasher::write_u64(std::uint64_t v) {
    char b[8];
    for (int k = 0; k < 8; ++k) b[k] = char((v >> (8 * k)) & 0xff);
    write(std::string_view(b, 8));
}

std::uint64_t SipHasher::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // Only the low 8 bits of the length go into the top byte; tail_ holds at most 7 bytes below
    // it.
    std::uint64_t b = (length_ << 56) | tail_;
    v3 ^= b;
    round(v0, v1, v2, v3);
    v0 ^= b;
    // Marks the end of the input before the three final rounds.
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace diff
