/*
 * Makes random version-4 UUID strings. Sixteen random bytes get their version and variant bits
 * set, then become 32 lower-case hex digits with four hyphens added.
 */
#include "subagents/uuid.h"

#include "random_bytes/random_bytes.h"

namespace subagents {

void lower_hex(std::span<const std::uint8_t> bytes, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
}

std::optional<std::string> new_session_uuid() {
    auto bytes = app::random_bytes(16);
    if (!bytes) return std::nullopt;
    auto& b = *bytes;
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // variant 10
    std::string out = lower_hex(b);
    // Inserting from the back keeps the earlier positions fixed, so the 32 digits become 36
    // characters grouped 8-4-4-4-12.
    for (std::size_t at : {20, 16, 12, 8}) out.insert(at, 1, '-');
    return out;
}

std::string lower_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

}  // namespace subagents
