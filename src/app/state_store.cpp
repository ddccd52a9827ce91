#include "app/state_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "safe_file/durable_file.h"
#include "safe_file/link_target.h"
#include "safe_file/safe_file.h"
#include "update/version.h"

namespace app {

namespace {

// Renames without replacing anything that already has the name.
bool rename_new(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace flag.
    struct stat st {};
    return ::lstat(to.c_str(), &st) != 0 && errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0;
}

bool set_aside(const std::filesystem::path& dir, std::uint64_t now_ms, LoadedState& out) {
    // A name taken in the same millisecond moves on to the next one.
    for (std::uint64_t ms = now_ms; ms < now_ms + 100; ++ms) {
        auto aside = dir / ("state-unreadable-" + std::to_string(ms) + ".json");
        if (rename_new(dir / "state.json", aside)) {
            // Kept as privately as state.json itself is written (and readable by its owner again).
            struct stat st {};
            if (::lstat(aside.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(aside.c_str(), 0600);
            out.set_aside = aside;
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR) return false;
    }
    return false;
}

// Why a text that was read could not be used. A newer program's file usually still says which
// version wrote it.
std::string why_unusable(const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "the file is damaged";
    if (doc.is_object())
        if (auto s = doc.find("settings"); s != doc.end() && s->is_object())
            if (auto v = s->find("last_version"); v != s->end() && v->is_string())
                if (auto version = v->get<std::string>(); update::newer(version, update::kRunningVersion))
                    return "it was written by Quillmesh " + version + ", which is newer than this one";
    return "the file is damaged or comes from another version of Quillmesh";
}

// Why a file that could not be read is unusable; empty when it is simply not there.
std::string why_unreadable(const safe_file::Refusal& refusal) {
    using Why = safe_file::Refusal::Why;
    switch (refusal.why) {
        case Why::Missing:
            return {};
        case Why::NotAFile:
            return "it is not a plain file";
        case Why::TooLarge:
            return "the file is larger than " + std::to_string(kStateFileCap >> 20) + " MB";
        case Why::Unreadable:
            break;
    }
    return "the file can't be read: " + std::string(std::strerror(refusal.error));
}

// " (a link to …)" when what was set aside is a symbolic link: the file it leads to was left alone.
std::string link_note(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    auto target = safe_file::link_target(path);
    if (const auto* file = std::get_if<std::filesystem::path>(&target)) return " (a link to " + file->string() + ")";
    return " (a link)";
}

// Removes `folder`'s plain files named `prefix` + the pid of a process that is gone.
void remove_stale_tmp(const std::filesystem::path& folder, std::string_view prefix) {
    const std::filesystem::path at = folder.empty() ? "." : folder;
    std::vector<std::string> stale;
    safe_file::FolderScan scan(at);
    while (auto name = scan.next()) {
        if (!name->starts_with(prefix)) continue;
        std::string_view digits = name->substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const pid_t pid = pid_t(std::stoul(std::string(digits)));
        // Gone means no such process; one of another user's (EPERM) still runs.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        stale.emplace_back(*name);
    }
    for (const std::string& name : stale) {
        struct stat st {};
        const auto path = at / name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
}

}  // namespace

LoadedState load_state(const std::filesystem::path& dir, std::uint64_t now_ms) {
    LoadedState out;
    auto read = safe_file::read_checked(dir / "state.json", kStateFileCap);
    if (const auto* text = std::get_if<std::string>(&read)) {
        if (auto file = read_state(*text)) {
            out.file = std::move(*file);
            return out;
        }
        out.problem = why_unusable(*text);
    } else {
        out.problem = why_unreadable(std::get<safe_file::Refusal>(read));
        if (out.problem.empty()) return out;
    }
    out.may_save = set_aside(dir, now_ms, out);
    return out;
}

std::optional<StateNotice> state_notice(const std::filesystem::path& dir, const LoadedState& loaded) {
    if (loaded.problem.empty()) return std::nullopt;
    const std::string opening = "Quillmesh couldn't use its saved state (" + loaded.problem + ")";
    if (loaded.set_aside)
        return StateNotice{opening + ", so it started with an empty one. The old file is kept, unchanged, as " +
                               loaded.set_aside->string() + link_note(*loaded.set_aside) + ".",
                           *loaded.set_aside};
    const auto state = dir / "state.json";
    return StateNotice{opening + " and couldn't move it aside, so it leaves " + state.string() +
                           " as it is and saves nothing in this run. Move or repair that file, then start "
                           "Quillmesh again.",
                       state};
}

std::string state_tmp_suffix() { return ".tmp." + std::to_string(::getpid()); }

void remove_stale_state_tmp(const std::filesystem::path& dir) {
    const auto state = dir / "state.json";
    remove_stale_tmp(dir, "state.json.tmp.");
    // A linked state is written beside the file the link leads to: its leftovers are there.
    auto target = safe_file::link_target(state);
    if (const auto* file = std::get_if<std::filesystem::path>(&target); file && *file != state)
        remove_stale_tmp(file->parent_path(), file->filename().string() + ".tmp.");
}

bool store_state(const std::filesystem::path& dir, const std::string& text, std::string* why) {
    auto fail = [why](std::string sentence) {
        if (why) *why = std::move(sentence);
        return false;
    };
    // The next start would refuse it: the last state it can read stays instead.
    if (text.size() > kStateFileCap)
        return fail("the state has grown past " + std::to_string(kStateFileCap >> 20) + " MB");
    make_dirs(dir);
    const auto state = dir / "state.json";
    // Through a link the user made (to a dotfiles folder, say) the file it leads to is written,
    // never the link replaced: that would quietly cut the file the user keeps off from this one.
    auto target = safe_file::link_target(state);
    if (const int* error = std::get_if<int>(&target))
        return fail(state.string() + " is a link that can't be followed (" + std::strerror(*error) + ")");
    const std::filesystem::path& file = std::get<std::filesystem::path>(target);
    const bool linked = file != state;
    const std::string where = linked ? state.string() + " links to " + file.string() + "," : state.string();
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(where + (linked ? " which" : "") + " is not a plain file");
    std::filesystem::path tmp = file;
    tmp += state_tmp_suffix();
    if (write_durably_via(file, tmp, text, 0600)) return true;
    const int error = errno;
    if (linked && error == ENOENT) return fail(where + " whose folder is missing");
    if (linked && (error == EACCES || error == EPERM || error == EROFS))
        return fail(where + " in a folder Quillmesh can't write (" + std::strerror(error) + ")");
    return fail(where + (linked ? " which" : "") + " can't be written (" + std::strerror(error) + ")");
}

namespace {

struct Backup {
    std::uint64_t ms;
    std::filesystem::path path;
};

// "state-<digits>-<reason>.json", the names backup_state_in gives.
std::optional<std::uint64_t> backup_time(const std::string& name) {
    constexpr std::string_view kPrefix = "state-", kSuffix = ".json";
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    std::size_t i = kPrefix.size(), digits_end = i;
    while (digits_end < name.size() && name[digits_end] >= '0' && name[digits_end] <= '9') ++digits_end;
    if (digits_end == i || digits_end - i > 19 || name[digits_end] != '-') return std::nullopt;
    if (digits_end + 1 + kSuffix.size() >= name.size()) return std::nullopt;  // no reason
    return std::stoull(name.substr(i, digits_end - i));
}

std::string safe_reason(const std::string& reason) {
    std::string out;
    for (char c : reason) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out.empty() ? "backup" : out;
}

}  // namespace

void backup_state_in(const std::filesystem::path& dir, const std::string& reason, std::uint64_t now_ms) {
    struct stat st {};
    if (::stat((dir / "state.json").c_str(), &st) != 0) return;
    auto backups = dir / "backups";
    make_dirs(backups);
    if (auto bytes = safe_file::read_whole(dir / "state.json", kStateFileCap))
        write_durably(backups / ("state-" + std::to_string(now_ms) + "-" + safe_reason(reason) + ".json"), *bytes);

    std::error_code ec;
    std::vector<Backup> found;
    for (std::filesystem::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (auto ms = backup_time(it->path().filename().string())) found.push_back({*ms, it->path()});
    }
    if (found.size() <= kBackupsKept) return;
    // Oldest first, by the time in the name (not its text, whose length grows with the years).
    std::sort(found.begin(), found.end(),
              [](const Backup& a, const Backup& b) { return a.ms != b.ms ? a.ms < b.ms : a.path < b.path; });
    for (std::size_t i = 0; i + kBackupsKept < found.size(); ++i) std::filesystem::remove(found[i].path, ec);
}

}  // namespace app
