/*
 * Finds per-user folders: home from HOME or the password database, and data and cache folders from
 * their XDG variables or under home. The private temporary folder is returned only after its type,
 * owner and permissions pass checks.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

std::optional<std::filesystem::path> home_dir() {
    // Unlike home_folder, a relative HOME is taken as it is.
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // 16384 bytes when sysconf reports no limit.
    std::vector<char> buf(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> user_data_home() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg);
    if (auto home = home_dir()) return *home / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> user_cache_home() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg);
    if (auto home = home_dir()) return *home / ".cache";
    return std::nullopt;
}

std::optional<std::filesystem::path> private_temp_dir(std::string_view name) {
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    // When TMPDIR names no usable folder, /tmp is used.
    if (ec) tmp = "/tmp";
    auto dir = tmp / name;
    // An existing name is not an error here; the checks below decide whether it is used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st {};
    // lstat does not follow links, so a link by this name fails the directory test.
    if (::lstat(dir.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) return std::nullopt;
    return dir;
}

}  // namespace platform
