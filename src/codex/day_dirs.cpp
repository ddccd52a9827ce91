/*
 * Finds Codex session day folders by walking sessions/<year>/<month>/<day> newest first by name.
 * It then looks up a session file by id in those folders.
 */
#include <algorithm>

#include "codex/codex.h"
#include "safe_file/safe_file.h"

namespace codex {

namespace {

// Subfolders by name, newest (greatest) first; a folder that cannot be listed is empty.
std::vector<std::filesystem::path> subfolders_newest_first(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    // A listing error ends the walk with what was gathered so far; an entry whose type cannot be
    // read is skipped.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec)) out.push_back(it->path());
    }
    // Names compare as text, so this is newest first only for names of equal width, such as
    // zero-padded dates.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.filename() > b.filename(); });
    return out;
}

}  // namespace

std::vector<std::filesystem::path> recent_day_dirs(const std::filesystem::path& sessions, std::size_t limit) {
    std::vector<std::filesystem::path> days;
    if (limit == 0) return days;
    // Depth first: every day of the newest month comes before any day of an older one, until limit
    // is reached.
    for (const auto& year : subfolders_newest_first(sessions))
        for (const auto& month : subfolders_newest_first(year))
            for (const auto& day : subfolders_newest_first(month)) {
                days.push_back(day);
                if (days.size() == limit) return days;
            }
    return days;
}

std::optional<std::filesystem::path> session_file(std::string_view id) {
    auto dir = home();
    // The id is checked before it goes into the file name suffix, so it cannot hold '/'.
    if (!safe(id) || !dir) return std::nullopt;
    const std::string suffix = "-" + std::string(id) + ".jsonl";
    for (const auto& day : recent_day_dirs(*dir / "sessions", 400)) {
        safe_file::FolderScan scan(day);
        while (auto name = scan.next())
            // Only a regular file is a session the tool can resume.
            if (name->ends_with(suffix) && scan.regular_mtime_ms()) return day / *name;
    }
    return std::nullopt;
}

bool session_exists(std::string_view id) { return session_file(id).has_value(); }

}  // namespace codex
