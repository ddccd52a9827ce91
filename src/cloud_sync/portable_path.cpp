/*
 * Converts project paths between this machine's form and a home-relative "~" form, using the
 * platform home folder as valid UTF-8. It also screens paths received from other machines before
 * they are used.
 */
#include "cloud_sync/portable_path.h"

#include "platform/home_folder.h"
#include "utf8_text/utf8_text.h"

namespace cloud_sync {

namespace {

std::string home_text() {
    // Without a home folder the text is empty, which makes both converters return their path
    // unchanged.
    auto home = platform::home_folder();
    return home ? utf8_text::to_valid(home->string()) : std::string();
}

}  // namespace

std::string to_portable(const std::string& path, const std::string& home) {
    if (home.empty()) return path;
    if (path == home) return "~";
    // The '/' check keeps a sibling folder out: with home /home/al, /home/al/x becomes ~/x but
    // /home/alice stays as it is.
    if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

std::string from_portable(const std::string& path, const std::string& home) {
    if (path.empty() || path[0] != '~' || home.empty()) return path;
    return home + path.substr(1);
}

std::string to_portable(const std::string& path) { return to_portable(path, home_text()); }

std::string from_portable(const std::string& path) { return from_portable(path, home_text()); }

bool is_acceptable_stored_path(const std::string& stored) {
    std::string_view rest = stored;
    if (rest.starts_with('~'))
        rest.remove_prefix(1);
    else if (!rest.starts_with('/'))
        return false;
    if (!rest.empty() && rest[0] != '/') return false;  // "~user" is another user's home
    std::size_t pos = 0;
    while (pos < stored.size()) {
        const char32_t c = utf8_text::next(stored, pos);
        if (utf8_text::is_control(c)) return false;
    }
    // Each '/'-separated part after the optional '~' is compared with "..": /a/../b is refused,
    // while /a/..b and /a/./b pass.
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        if (rest.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace cloud_sync
