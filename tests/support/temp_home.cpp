/*
 * Gives each test a fresh temporary tree with home, data and XDG folders and points the
 * environment variables at it. The constructor records every listed variable's old value before
 * overwriting it, and the destructor puts them back and deletes the tree. env() gives the same
 * settings as a map for child processes.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {
// CODEX_HOME is saved and restored but not in env(), so the constructor unsets it for the test's
// duration.
const char* const kVars[] = {"HOME",           "XDG_DATA_HOME",      "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "QUILLMESH_DATA_DIR", "CODEX_HOME",      "QUILLMESH_NPM_REGISTRY"};
}

TempHome::TempHome() {
    std::string templ = (std::filesystem::temp_directory_path() / "quillmesh-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so templ becomes the created folder's name.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    root_ = templ;
    for (const char* dir : {"home", "data", "xdg-data", "xdg-config", "xdg-cache", "xdg-state"})
        std::filesystem::create_directories(root_ / dir);
    // Saving comes before any setenv; nullopt records an unset variable, which the destructor
    // unsets again.
    for (const char* var : kVars) {
        const char* old = std::getenv(var);
        saved_[var] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    for (const auto& [k, v] : env()) setenv(k.c_str(), v.c_str(), 1);
    unsetenv("CODEX_HOME");
}

TempHome::~TempHome() {
    for (const auto& [k, v] : saved_) {
        if (v)
            setenv(k.c_str(), v->c_str(), 1);
        else
            unsetenv(k.c_str());
    }
    std::error_code ec;
    // Owner permissions are added first so remove_all can enter folders a test made read-only. The
    // error code keeps the destructor from throwing and ignores failures.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
}

std::map<std::string, std::string> TempHome::env() const {
    return {{"HOME", home().string()},
            {"XDG_DATA_HOME", (root_ / "xdg-data").string()},
            {"XDG_CONFIG_HOME", (root_ / "xdg-config").string()},
            {"XDG_CACHE_HOME", (root_ / "xdg-cache").string()},
            {"XDG_STATE_HOME", (root_ / "xdg-state").string()},
            {"QUILLMESH_DATA_DIR", data().string()},
            // The agent tools' check reads no registry on the network.
            {"QUILLMESH_NPM_REGISTRY", "file://" + (root_ / "no-registry").string()}};
}

// The file is truncated, so earlier content is replaced, not appended to.
std::filesystem::path write_file(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path;
}

// A file that can't be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testing_support
