/*
 * Accepts a machine id either as a 36-character UUID with dashes or as 1 to 64 hex digits, and
 * otherwise falls back to a fresh UUID and then to the time.
 */
#include "app/mac_id.h"

#include <cctype>
#include <cstdio>

namespace app {

namespace {
bool hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

bool valid_mac_id(std::string_view id) {
    if (id.size() == 36) {
        bool uuid = true;
        for (std::size_t i = 0; i < id.size(); ++i)
            uuid = uuid && ((i == 8 || i == 13 || i == 18 || i == 23) ? id[i] == '-' : hex(id[i]));
        if (uuid) return true;
    }
    // A 36-character id that failed the UUID test can still pass here if all its characters are
    // hex.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!hex(c)) return false;
    return true;
}

std::string mac_id_for(std::string_view saved, const std::optional<std::string>& fresh_uuid, std::uint64_t now_ms) {
    if (valid_mac_id(saved)) return std::string(saved);
    if (fresh_uuid) return *fresh_uuid;
    char buf[32];
    // A 64-bit time needs at most 16 hex digits, so the buffer always fits it.
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(now_ms));
    return buf;
}

}  // namespace app
