#include "cloud_sync/shareable_url.h"

#include "utf8_text/utf8_text.h"

namespace cloud_sync {

bool is_shareable_url(std::string_view address) {
    const bool https = address.starts_with("https://");
    if (!https && !address.starts_with("git@") && !address.starts_with("ssh://")) return false;
    if (https) {
        std::string_view host = address.substr(8);
        host = host.substr(0, host.find('/'));
        if (host.find('@') != std::string_view::npos) return false;  // a user name or password would travel
    } else if (address.starts_with("ssh://")) {
        // A user name may travel, a password ("user:secret@host") never.
        std::string_view host = address.substr(6);
        host = host.substr(0, host.find('/'));
        if (auto at = host.rfind('@'); at != std::string_view::npos && host.substr(0, at).find(':') != std::string_view::npos)
            return false;
    }
    for (std::size_t i = 0; i < address.size();) {
        char32_t c = utf8_text::next(address, i);
        if (utf8_text::is_white_space(c) || utf8_text::is_control(c)) return false;
    }
    return true;
}

}  // namespace cloud_sync
