#include "git_branch/git_branch.h"

#include <algorithm>

#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace git_branch {

namespace {

// HEAD and a ".git" file are a line each; anything bigger is not git's.
constexpr std::size_t kCap = 4096;

std::optional<std::filesystem::path> git_dir(const std::filesystem::path& folder) {
    const auto dot_git = folder / ".git";
    std::error_code ec;
    if (std::filesystem::is_directory(dot_git, ec)) return dot_git;
    auto text = safe_file::read_whole(dot_git, kCap);
    if (!text) return std::nullopt;
    std::string_view line = utf8_text::trim(*text);
    if (!line.starts_with("gitdir:")) return std::nullopt;
    std::filesystem::path target(utf8_text::trim(line.substr(7)));
    if (target.empty()) return std::nullopt;
    return target.is_absolute() ? target : folder / target;
}

bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool is_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::optional<std::string> read(const std::filesystem::path& folder) {
    auto dir = git_dir(folder);
    if (!dir) return std::nullopt;
    auto text = safe_file::read_whole(*dir / "HEAD", kCap);
    if (!text) return std::nullopt;
    std::string_view head = utf8_text::trim(*text);
    constexpr std::string_view kBranch = "ref: refs/heads/";
    // git refuses control characters in ref names; a HEAD holding them is not git's and would
    // put escape sequences into the window.
    if (head.starts_with(kBranch)) {
        std::string_view name = head.substr(kBranch.size());
        if (has_control(name)) return std::nullopt;
        return std::string(name);
    }
    // A detached head is a full commit id (SHA-1 or SHA-256); other text is not a head.
    if ((head.size() == 40 || head.size() == 64) && is_hex(head)) return std::string(head.substr(0, 7));
    return std::nullopt;
}

}  // namespace git_branch
