#include "voice/endpoint.h"

#include <algorithm>
#include <cstdlib>

namespace voice {

namespace {

bool all_digits(std::string_view s) {
    // A port is one to five decimal digits; its numeric limit is checked by the caller.
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

Endpoint service_endpoint() { return {"api.openai.com", "443", "/v1/realtime"}; }

std::optional<Endpoint> loopback_endpoint(std::string_view url) {
    constexpr std::string_view scheme = "wss://";
    // Query, fragment and userinfo characters are refused anywhere in the URL, so none can carry a
    // different host.
    if (!url.starts_with(scheme) || url.find_first_of("?#@") != std::string_view::npos) return std::nullopt;
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    std::string path = slash == std::string_view::npos ? "/v1/realtime" : std::string(url.substr(slash));
    for (char c : path)
        if (std::uint8_t(c) <= 32 || c == 127) return std::nullopt;

    std::string_view host, port = "443";
    // A bracketed host must be exactly ::1, optionally followed by :port; anything else after the
    // bracket is refused.
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(":")) return std::nullopt;
            port = rest.substr(1);
        }
        if (host != "::1") return std::nullopt;
    } else {
        // Without brackets the first colon splits host from port, so an unbracketed IPv6 address
        // fails the host test.
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
        if (host != "127.0.0.1" && host != "localhost") return std::nullopt;
    }
    // Five digits still allow 99999, so the value is compared with 65535; an empty port after a
    // colon fails all_digits.
    if (!all_digits(port) || std::atoi(std::string(port).c_str()) > 65535) return std::nullopt;
    return Endpoint{std::string(host), std::string(port), std::move(path)};
}

Endpoint endpoint_from_environment() {
    // A value that is not a loopback URL falls back to the service without any message.
    if (const char* url = std::getenv("QUILLMESH_REALTIME_URL"))
        if (auto loopback = loopback_endpoint(url)) return *loopback;
    return service_endpoint();
}

bool valid_model(std::string_view model) {
    if (model.empty()) return false;
    for (char c : model) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool has_odd_bytes(std::string_view header_value) {
    for (char c : header_value) {
        const auto b = std::uint8_t(c);
        if ((b < 32 && b != 9) || b == 127) return true;
    }
    return false;
}

bool has_control(std::string_view key) {
    return std::any_of(key.begin(), key.end(), [](char c) { return std::uint8_t(c) < 32 || std::uint8_t(c) == 127; });
}

}  // namespace voice
