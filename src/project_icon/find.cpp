// Where a project keeps its icon: the <link> tags of its web pages, then the usual file names of
// web and app frameworks, then any .icns file. The folder and its plain subfolders are searched.
#include <algorithm>
#include <array>
#include <system_error>

#include "project_icon/project_icon.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace project_icon {

namespace fs = std::filesystem;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// ASCII only, so that offsets in the copy are offsets in the original.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Any error counts as "not a file", so unreadable paths are passed over.
bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Empty names, hidden folders and the fixed names are skipped; the names match in exact letter
// case.
bool skipped_subfolder(const std::string& name) {
    static const std::array<std::string_view, 7> kSkipped = {"node_modules", "build",  "dist",  "Pods",
                                                             "out",          "target", "vendor"};
    return name.empty() || name[0] == '.' || std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end();
}

// The folder, then its real subfolders (links left out) in path order.
std::vector<fs::path> roots_of(const fs::path& folder) {
    std::vector<fs::path> subfolders;
    std::error_code ec;
    // An error ends the listing, so an unreadable folder still yields itself as the only root.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // symlink_status does not follow links, so a link to a folder is left out.
        if (it->symlink_status(type_ec).type() != fs::file_type::directory) continue;
        if (skipped_subfolder(it->path().filename().string())) continue;
        subfolders.push_back(it->path());
    }
    // Sorting makes the search order independent of the order of the listing.
    std::sort(subfolders.begin(), subfolders.end());
    subfolders.insert(subfolders.begin(), folder);
    return subfolders;
}

struct Link {
    std::string rel;  // lower case
    std::string href;
};

// The page is cut at each "<link" (lower case only), and each piece ends at the next "<link" or
// the first '>'.
std::vector<Link> links_of(const std::string& page) {
    std::vector<Link> links;
    std::size_t at = page.find("<link");
    while (at != std::string::npos) {
        std::size_t start = at + 5;
        std::size_t next = page.find("<link", start);
        std::string_view piece(page.data() + start, (next == std::string::npos ? page.size() : next) - start);
        piece = piece.substr(0, piece.find('>'));
        auto rel = attr(piece, "rel");
        auto href = attr(piece, "href");
        // A link that lacks either rel or href is dropped.
        if (rel && href) links.push_back({ascii_lower(*rel), std::move(*href)});
        at = next;
    }
    return links;
}

// rel may hold several words, such as "shortcut icon". Whole words match, so "apple-touch-icon"
// does not count as "icon".
bool has_word(const std::string& text, std::string_view word) {
    for (std::string_view w : utf8_text::split_white_space(text))
        if (w == word) return true;
    return false;
}

// The first candidate of the link that is a file; none for links that name no local picture.
std::optional<fs::path> link_target(std::string href, const fs::path& root, const fs::path& page_dir) {
    // The query and fragment are dropped: "/favicon.png?v=2" becomes "/favicon.png".
    href = href.substr(0, href.find_first_of("?#"));
    if (href.empty() || href.find("://") != std::string::npos || href.starts_with("data:") || href.ends_with(".svg"))
        return std::nullopt;
    // A rooted href is tried under public/ first, then at the root, then beside the page.
    const bool rooted = href[0] == '/';
    // Leading slashes are stripped because joining an absolute path with / would replace root
    // instead of extending it.
    href.erase(0, href.find_first_not_of('/'));
    std::vector<fs::path> candidates;
    if (rooted)
        candidates = {root / "public" / href, root / href, page_dir / href};
    else
        candidates = {page_dir / href, root / "public" / href};
    for (const fs::path& candidate : candidates)
        if (is_file(candidate)) return candidate;
    return std::nullopt;
}

std::optional<fs::path> from_pages(const fs::path& root) {
    for (const char* name : {"index.html", "public/index.html", "src/index.html"}) {
        fs::path file = root / name;
        // Pages that are missing, or larger than kMaxFileBytes, are skipped.
        std::optional<std::string> page = safe_file::read_whole(file, kMaxFileBytes);
        if (!page) continue;
        std::vector<Link> links = links_of(*page);
        // The word is the outer loop, so an apple-touch-icon wins over an icon link wherever each
        // sits in the page.
        for (std::string_view word : {"apple-touch-icon", "icon"})
            for (const Link& link : links)
                if (has_word(link.rel, word))
                    if (auto found = link_target(link.href, root, file.parent_path())) return found;
    }
    return std::nullopt;
}

std::optional<fs::path> first_icns(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".icns" && is_file(it->path())) found.push_back(it->path());
    if (found.empty()) return std::nullopt;
    // The smallest path is chosen, so the pick does not depend on the order of the listing.
    return *std::min_element(found.begin(), found.end());
}

std::optional<fs::path> from_fixed_places(const fs::path& root) {
    // Places are checked in this order, every PNG before any .ico.
    static const std::array<const char*, 19> kPlaces = {"app/icon.png",
                                                        "src/app/icon.png",
                                                        "app/apple-icon.png",
                                                        "src/app/apple-icon.png",
                                                        "public/apple-touch-icon.png",
                                                        "public/icon.png",
                                                        "public/logo.png",
                                                        "public/favicon.png",
                                                        "static/favicon.png",
                                                        "assets/icon.png",
                                                        "assets/logo.png",
                                                        "icon.png",
                                                        "logo.png",
                                                        "favicon.png",
                                                        "app/favicon.ico",
                                                        "src/app/favicon.ico",
                                                        "public/favicon.ico",
                                                        "static/favicon.ico",
                                                        "favicon.ico"};
    for (const char* place : kPlaces)
        if (is_file(root / place)) return root / place;
    // "." is the root itself, searched last.
    for (const char* dir : {"assets", "Resources", "resources", "icons", "."})
        if (auto icns = first_icns(root / dir)) return icns;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> attr(std::string_view tag, std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string lower = ascii_lower(tag);
    const std::string wanted = ascii_lower(name);
    // Every match is tried; "data-rel" is passed over because the character before the match is
    // not blank.
    for (std::size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
        if (at > 0 && !is_blank(lower[at - 1])) continue;
        std::size_t i = at + wanted.size();
        while (i < lower.size() && is_blank(lower[i])) ++i;
        // A name must be followed, after optional blanks, by '='; "relative" therefore does not
        // match "rel".
        if (i == lower.size() || lower[i] != '=') continue;
        ++i;
        while (i < tag.size() && is_blank(tag[i])) ++i;
        if (i == tag.size()) return std::nullopt;
        if (tag[i] == '"' || tag[i] == '\'') {
            // A quoted value runs to the same quote mark; an unclosed quote gives none.
            std::size_t close = tag.find(tag[i], i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            return std::string(tag.substr(i + 1, close - i - 1));
        }
        // An unquoted value runs to the next blank or to the end of the tag.
        std::size_t end = i;
        while (end < tag.size() && !is_blank(tag[end])) ++end;
        return std::string(tag.substr(i, end - i));
    }
    return std::nullopt;
}

// Pages in every root are searched before fixed names anywhere, so a subfolder's index.html link
// wins over a favicon.png at the top level.
std::optional<fs::path> find(const fs::path& folder) {
    const std::vector<fs::path> roots = roots_of(folder);
    for (const fs::path& root : roots)
        if (auto found = from_pages(root)) return found;
    for (const fs::path& root : roots)
        if (auto found = from_fixed_places(root)) return found;
    return std::nullopt;
}

}  // namespace project_icon
