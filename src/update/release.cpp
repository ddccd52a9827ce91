/*
 * Checks a release feed document and builds a Release from it, refusing the whole document when
 * any required field breaks a rule. Optional fields that are malformed are skipped, not refused.
 */
#include "update/release.h"

#include "utf8_text/utf8_text.h"

namespace update {

std::optional<Release> parse_release(const nlohmann::json& feed, const Site& site) {
    if (!feed.is_object()) return std::nullopt;
    // Returns a pointer to the string only if the key exists and its value is a string; a missing
    // key and a wrong type both give null.
    auto text = [&](const char* key) -> const std::string* {
        auto it = feed.find(key);
        return it != feed.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    Release release;
    const std::string* version = text("version");
    if (!version) return std::nullopt;
    std::string_view v = *version;
    while (v.starts_with('v')) v.remove_prefix(1);
    // Only digits and dots pass, so "1.4-beta" or "1.4 " give no release.
    if (v.empty() || v.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    release.version = std::string(v);

    const std::string* zip = text("zip_url");
    const std::string* sha = text("sha_url");
    // Both URLs must begin with the site's origin, so a feed cannot send the download to another
    // host.
    if (!zip || !sha || !zip->starts_with(site.origin) || !sha->starts_with(site.origin)) return std::nullopt;
    release.zip_url = *zip;
    release.sha_url = *sha;

    if (const std::string* notes = text("notes")) release.notes = std::string(utf8_text::trim(*notes));
    if (auto size = feed.find("size"); size != feed.end()) {
        // A negative or fractional size is skipped, and the release keeps its default size.
        if (size->is_number_unsigned())
            release.size = size->get<std::uint64_t>();
        else if (size->is_number_integer() && size->get<std::int64_t>() >= 0)
            release.size = static_cast<std::uint64_t>(size->get<std::int64_t>());
    }
    return release;
}

}  // namespace update
