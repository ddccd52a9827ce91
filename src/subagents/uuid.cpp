#include "subagents/uuid.h"

#include "app/random_bytes.h"

namespace subagents {

std::optional<std::string> new_session_uuid() {
    auto bytes = app::random_bytes(16);
    if (!bytes) return std::nullopt;
    auto& b = *bytes;
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // variant 10
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 0x0F];
    }
    return out;
}

}  // namespace subagents
