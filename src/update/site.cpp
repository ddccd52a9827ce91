/*
 * Turns an address string into a release site and picks the site and key the updater trusts.
 * parse_site checks the address by hand. configured_trust runs it on the built-in address, and
 * with loopback_only on the QUILLMESH_UPDATE_SITE override; the override key file is read only
 * once that site has been accepted.
 */
#include "update/site.h"

#include <charconv>
#include <cstdlib>

#include "safe_file/safe_file.h"
#include "update/release_site.h"

namespace update {

std::optional<Site> parse_site(std::string_view address, bool loopback_only) {
    constexpr std::string_view scheme = "https://";
    if (!address.starts_with(scheme)) return std::nullopt;
    std::string_view rest = address.substr(scheme.size());
    auto slash = rest.find('/');
    if (slash != std::string_view::npos && slash + 1 != rest.size()) return std::nullopt;
    std::string_view authority = rest.substr(0, slash);

    std::string_view host = authority, port;
    // Brackets mark an IPv6 literal such as "[::1]:8443". The host is taken without them, and
    // after the closing bracket only nothing, or a colon with a non-empty port, may follow.
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return std::nullopt;
        port = after.empty() ? after : after.substr(1);
        if (!after.empty() && port.empty()) return std::nullopt;
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    if (!port.empty()) {
        unsigned number = 0;
        // The port must be all decimal digits within 1 to 65535, so "0", "65536" and "8080x" are
        // refused.
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535) return std::nullopt;
    }
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || (c == ':' && authority.starts_with('['));
        if (!ok) return std::nullopt;
    }
    if (loopback_only && host != "127.0.0.1" && host != "::1" && host != "localhost") return std::nullopt;
    return Site{std::string(scheme) + std::string(authority) + "/", std::string(host)};
}

Trust configured_trust() {
    Trust trust{*parse_site(kBuiltInSite), std::string(kBuiltInKey)};
    const char* site = std::getenv("QUILLMESH_UPDATE_SITE");
    auto loopback = site ? parse_site(site, true) : std::nullopt;
    if (!loopback) return trust;
    trust.site = *loopback;
    if (const char* key = std::getenv("QUILLMESH_UPDATE_KEY")) {
        // An unreadable key file leaves no key: nothing verifies, nothing installs.
        trust.public_key_pem = safe_file::read_whole(key, 64 * 1024).value_or("");
    }
    return trust;
}

}  // namespace update
