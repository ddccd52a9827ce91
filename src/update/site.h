#pragma once
// Where releases come from and whom they must be signed by.
#include <optional>
#include <string>
#include <string_view>

namespace update {

// The release site: an HTTPS origin followed by "/", and its host name for messages.
struct Site {
    std::string origin;  // "https://host[:port]/"
    std::string host;    // "host", without brackets or port
    bool operator==(const Site&) const = default;
};

// An "https://host[:port]" address with nothing after the host but an optional "/"; none
// otherwise. With `loopback_only` the host must be 127.0.0.1, [::1] or localhost.
std::optional<Site> parse_site(std::string_view address, bool loopback_only = false);

// The site and the Ed25519 public key (PEM) a release is checked against.
struct Trust {
    Site site;
    std::string public_key_pem;
};

// The built-in site and key. QUILLMESH_UPDATE_SITE, when it is a loopback https address,
// replaces the site and then QUILLMESH_UPDATE_KEY (a PEM file) the key; other values are ignored.
Trust configured_trust();

}  // namespace update
