#pragma once
// The application folder: which one runs, what a new one says it is, and swapping it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace update {

inline constexpr std::string_view kAppId = "local.quillmesh.app";

// The application folder the program runs from: the executable's canonical path, then its
// ancestors, the first whose extension is ".app". None from a build folder or a system install.
std::optional<std::filesystem::path> own_bundle(const std::filesystem::path& executable = "/proc/self/exe");

// The first entry of the folder, in listing order, whose extension is exactly ".app". None when
// there is none; the error text when the folder cannot be listed.
std::optional<std::filesystem::path> find_app(const std::filesystem::path& folder, std::string& error);

// "id" and "version" of the application's app.json; empty texts when it cannot be read.
struct Manifest {
    std::string id;
    std::string version;
};
Manifest read_manifest(const std::filesystem::path& app);

// Puts the new application in the place of `bundle`; it must still be a newer Quillmesh than the
// running version. The error text on failure; the old application is then still in its place.
std::optional<std::string> install_over(const std::filesystem::path& bundle, const std::filesystem::path& new_app,
                                        bool relaunch, std::string_view running_version);

// Starts the application in the folder a second after this program has gone, in a session of its
// own and without this program's descriptors. A failure to start is ignored.
void relaunch(const std::filesystem::path& bundle);

}  // namespace update
