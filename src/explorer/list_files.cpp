#include "explorer/list_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "process/git_environment.h"
#include "process/runner.h"

namespace explorer {

namespace {

// A hung git (a stuck network mount, a lock) must not keep the index busy for ever.
constexpr std::uint64_t kGitTimeoutMs = 20'000;
// Room for 200,000 long paths; past it the list is cut at the last whole name.
constexpr std::size_t kGitOutputCap = 64u << 20;

// Build, dependency and tool folders (and the Finder's litter), skipped by name at any depth.
constexpr std::array<std::string_view, 14> kSkipped = {
    "out",   ".git",   "dist",   "venv",      "Pods",        "build",       ".next",
    ".venv", "target", ".build", ".DS_Store", "__pycache__", "DerivedData", "node_modules"};

bool skipped(std::string_view name) { return std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end(); }

// Opens a folder for reading; `follow` only for the project folder itself, so that the walk
// never enters a symbolic link even when a folder is swapped for one while it runs.
DIR* open_folder(const std::string& path, bool follow) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir) ::close(fd);
    return dir;
}

// Whether files git does not look at are on disk, asked of the disk. A sparse checkout leaves
// out whole folders: each folder is looked at once, and no file below a missing one at all.
class OnDisk {
public:
    explicit OnDisk(const std::string& root) : root_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OnDisk() {
        if (root_ >= 0) ::close(root_);
    }
    OnDisk(const OnDisk&) = delete;
    OnDisk& operator=(const OnDisk&) = delete;

    bool file(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos && !folder(path.substr(0, slash))) return false;
        struct stat st;
        return root_ >= 0 && ::fstatat(root_, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
    }

private:
    int root_;
    std::unordered_map<std::string, bool> folders_;

    bool folder(const std::string& path) {
        if (auto it = folders_.find(path); it != folders_.end()) return it->second;
        const std::size_t slash = path.rfind('/');
        bool present = slash == std::string::npos || folder(path.substr(0, slash));
        struct stat st;
        present = present && root_ >= 0 && ::fstatat(root_, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        folders_.emplace(path, present);
        return present;
    }
};

}  // namespace

std::optional<std::vector<std::string>> git_files(const std::string& root) {
    std::vector<std::string> argv{"git", "-C", root};
    for (std::string& option : process::git_safe_options()) argv.push_back(std::move(option));
    // Tagged, with the tracked files that are not on disk too: deleted ("R"). Those are left out:
    // the finder offers only what can be opened. Skip-worktree files ("S") are never looked at by
    // git: outside a sparse checkout they are absent, kept as a local change they are there.
    for (const char* arg : {"-c", "core.quotePath=false", "ls-files", "-z", "-t", "--cached", "--others", "--deleted",
                            "--exclude-standard"})
        argv.emplace_back(arg);
    process::Command command(std::move(argv));
    process::use_git_environment(command.env);
    command.env.set("GIT_OPTIONAL_LOCKS", "0");
    command.timeout_ms = kGitTimeoutMs;
    command.output_cap = kGitOutputCap;
    process::Result result = process::run(command);
    if (!result.ok()) return std::nullopt;

    std::string_view out = result.out;
    // A cut list ends in part of a name: keep only names that ended.
    if (result.truncated) out = out.substr(0, out.rfind('\0') == std::string_view::npos ? 0 : out.rfind('\0') + 1);
    std::vector<std::string> files, absent;
    OnDisk disk(root);
    for (std::size_t pos = 0; pos < out.size() && files.size() < kMaxFiles;) {
        std::size_t end = out.find('\0', pos);
        if (end == std::string_view::npos) end = out.size();
        // "<tag> <path>"
        const std::string_view entry = out.substr(pos, end - pos);
        if (entry.size() > 2 && entry[1] == ' ') {
            std::string path(entry.substr(2));
            const bool on_disk = entry[0] == 'R' ? false : entry[0] == 'S' ? disk.file(path) : true;
            (on_disk ? files : absent).push_back(std::move(path));
        }
        pos = end + 1;
    }
    // Unmerged files come once per stage; a deleted file comes once as tracked and once as deleted.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    std::sort(absent.begin(), absent.end());
    std::vector<std::string> shown;
    shown.reserve(files.size());
    std::set_difference(std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()), absent.begin(),
                        absent.end(), std::back_inserter(shown));
    return shown;
}

std::vector<std::string> walk_files(const std::string& root, std::size_t limit) {
    std::vector<std::string> files;
    // Relative folder paths; "" is the project folder.
    std::vector<std::string> stack{""};
    while (!stack.empty()) {
        std::string relative = std::move(stack.back());
        stack.pop_back();
        DIR* dir = open_folder(relative.empty() ? root : root + "/" + relative, relative.empty());
        if (!dir) continue;
        const std::string prefix = relative.empty() ? std::string() : relative + "/";
        while (const dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == ".." || skipped(name)) continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR) {
                stack.push_back(prefix + std::string(name));
                continue;
            }
            files.push_back(prefix + std::string(name));
            if (files.size() >= limit) {
                ::closedir(dir);
                return files;
            }
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> list_files(const std::string& root) {
    if (auto files = git_files(root)) return std::move(*files);
    return walk_files(root);
}

}  // namespace explorer
