// The texts git sync shows: the sidebar's state line, git's errors in plain words, and what it
// reads of git's output.
#include <algorithm>
#include <charconv>

#include "cloud_sync/shareable_url.h"
#include "git_sync/git_sync.h"
#include "platform/wording.h"
#include "utf8_text/utf8_text.h"

namespace git_sync {

namespace {

// Splits on '\n' and drops one trailing '\r' from each piece; because the loop runs while start <=
// size, empty text gives one empty line and a trailing newline gives a final empty one, so callers
// skip blank lines.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// Every count but 1 takes the plural: counted(1, "file") is "1 file", counted(0, "file") is "0
// files".
std::string counted(std::uint32_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// Takes one leading '+' and then only a piece that is wholly a number in range; "+12" gives 12,
// while "12a", "-3" or an overflowing value give 0.
std::uint32_t read_count(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint32_t n = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    return error == std::errc() && end == piece.data() + piece.size() ? n : 0;
}

}  // namespace

// Ahead and behind count only on a linked branch, uncommitted files always; e.g. linked with
// behind 2 and changed 1 gives "GitHub has 2 updates this … doesn't have · 1 file changed and not
// committed". The second line shows the failure time whenever there is one, else the check time
// when linked.
std::optional<std::string> GitState::describe() const {
    if (!is_repo) return std::nullopt;
    std::vector<std::string> parts;
    if (linked && behind > 0)
        parts.push_back("GitHub has " + counted(behind, "update") + " this " + std::string(platform::kMachineWord) +
                        " doesn't have");
    if (linked && ahead > 0) parts.push_back(counted(ahead, "change") + " here not on GitHub yet");
    if (changed > 0) parts.push_back(counted(changed, "file") + " changed and not committed");
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " \u00B7 ") + part;
    if (parts.empty()) text = linked ? "Matches GitHub" : "Not linked to GitHub";
    if (failed_at)
        text += "\nCould not reach GitHub at " + *failed_at;
    else if (linked && checked_at)
        text += "\nChecked with GitHub at " + *checked_at;
    return text;
}

// Matches the lowercased output against groups of phrases in a fixed order, so the first group
// that matches wins: output mentioning both divergence and local changes gets the divergence
// message.
std::string explain(std::string_view error_output) {
    const std::string low = utf8_text::to_lower(error_output);
    auto has = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return low.find(w) != std::string::npos; });
    };
    if (has({"not possible to fast-forward", "diverg"}))
        return "This " + std::string(platform::kMachineWord) +
               " and GitHub both have new commits, so it can't simply take GitHub's. Nothing was changed. Ask an "
               "agent to merge them.";
    if (has({"would be overwritten", "local changes"}))
        return "Files changed here would be overwritten by GitHub's version, so nothing was changed. Commit or put "
               "those changes aside first.";
    if (has({"already exists and is not an empty directory"}))
        return "A folder with that name already exists here, so nothing was copied.";
    if (has({"could not read from remote", "authentication", "permission denied", "terminal prompts disabled"}))
        return "GitHub refused or could not be reached (sign-in needed?). Nothing was changed.";
    if (has({"timed out"})) return "It took too long and was stopped. Nothing was changed.";
    // With no known phrase, the first non-blank line of git's output, trimmed, is shown as it
    // stands.
    for (std::string_view line : lines(error_output)) {
        std::string_view trimmed = utf8_text::trim(line);
        if (!trimmed.empty()) return "It didn't work, nothing was changed: " + std::string(trimmed);
    }
    return "It didn't work, nothing was changed: git did not say why";
}

// The first two whitespace-separated pieces, each 0 when missing or unreadable; "3\t5\n" gives (3,
// 5).
std::pair<std::uint32_t, std::uint32_t> parse_counts(std::string_view rev_list) {
    std::vector<std::string_view> pieces = utf8_text::split_white_space(rev_list);
    return {pieces.size() > 0 ? read_count(pieces[0]) : 0, pieces.size() > 1 ? read_count(pieces[1]) : 0};
}

std::uint32_t count_lines(std::string_view status) {
    std::uint32_t n = 0;
    for (std::string_view line : lines(status)) n += !utf8_text::trim(line).empty();
    return n;
}

std::optional<std::string> refuse_clone(const std::string& address, const std::string& folder) {
    // The address comes from another machine's record: it must name a remote, never read as one
    // of git's options or ssh's, and carry no password.
    std::string_view host = address;
    if (host.starts_with("ssh://")) host.remove_prefix(6);
    if (host.starts_with("https://")) host.remove_prefix(8);
    if (std::size_t at = host.find('@'); at != std::string_view::npos && at < host.find('/'))
        host.remove_prefix(at + 1);
    if (!cloud_sync::is_shareable_url(address) || host.empty() || host.starts_with('-'))
        return "That GitHub address can't be used, so nothing was copied.";
    // The folder, too: a plain absolute path that stays where it says.
    bool usable = folder.size() > 1 && folder.front() == '/';
    // Walks each component after the leading '/': "." and ".." are refused, and so is an empty one
    // except at the very end, so "/a/b/" passes and "/a//b" does not; "/" alone fails the size
    // test.
    std::size_t start = 1;
    while (usable && start <= folder.size()) {
        std::size_t end = std::min(folder.find('/', start), folder.size());
        std::string_view part = std::string_view(folder).substr(start, end - start);
        usable = part != "." && part != ".." && !(part.empty() && end != folder.size());
        start = end + 1;
    }
    // Control bytes and DEL are refused; bytes of 0x80 and above pass, so UTF-8 names stay usable.
    for (unsigned char c : folder) usable = usable && c >= 0x20 && c != 0x7F;
    if (!usable) return "That folder can't be used for a copy, so nothing was copied.";
    return std::nullopt;
}

}  // namespace git_sync
