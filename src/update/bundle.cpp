/*
 * Finds the application folder and the new one inside an unpacked update, reads an app.json
 * manifest, and swaps folders to install. install_over expects new_app at <work>/new/<name>.app,
 * the layout the download leaves. It re-checks the manifest against the running version, keeps the
 * old folder as <work>/previous.app while swapping, and then removes the whole work folder.
 * relaunch then starts the swapped-in program through a short shell wait.
 */
#include "update/bundle.h"

#include <nlohmann/json.hpp>

#include "process/runner.h"
#include "safe_file/safe_file.h"
#include "update/version.h"

namespace update {

namespace fs = std::filesystem;

std::optional<fs::path> own_bundle(const fs::path& executable) {
    std::error_code ec;
    // Canonical, so a symlink to the binary resolves to the folder it really lives in. For
    // example, /Apps/Quillmesh.app/bin/quillmesh yields /Apps/Quillmesh.app.
    fs::path path = fs::canonical(executable, ec);
    if (ec) return std::nullopt;
    // Stops at the root, whose parent is itself, so the loop cannot run forever on an absolute
    // path.
    for (fs::path p = path; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (p.extension() == ".app") return p;
    return std::nullopt;
}

std::optional<fs::path> find_app(const fs::path& folder, std::string& error) {
    std::error_code ec;
    // A listing error ends the loop and is reported below; an error only partway through still
    // gives "none" rather than any later entry.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".app") return it->path();
    if (ec) error = ec.message();
    return std::nullopt;
}

Manifest read_manifest(const fs::path& app) {
    Manifest manifest;
    auto text = safe_file::read_whole(app / "app.json", 64 * 1024);
    if (!text) return manifest;
    // Parsing without exceptions: bad JSON gives a value that is not an object, so the manifest is
    // returned with empty fields.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return manifest;
    if (auto id = json.find("id"); id != json.end() && id->is_string()) manifest.id = *id;
    if (auto v = json.find("version"); v != json.end() && v->is_string()) manifest.version = *v;
    return manifest;
}

std::optional<std::string> install_over(const fs::path& bundle, const fs::path& new_app, bool relaunch,
                                        std::string_view running_version) {
    std::error_code ec;
    // With new_app at <work>/new/X.app, two parents up is <work>, the folder that holds
    // previous.app and is deleted when the swap succeeds.
    const fs::path work = new_app.parent_path().parent_path();
    if (!fs::is_directory(new_app.parent_path(), ec) || !fs::is_directory(work, ec)) return std::string("bad update folder");
    // What was verified at download may have changed since: it must still be a newer Quillmesh.
    Manifest manifest = read_manifest(new_app);
    // Empty fields from an unreadable manifest never equal kAppId, so an unreadable app is refused
    // here.
    if (manifest.id != kAppId || !newer(manifest.version, running_version)) return std::string("bad update folder");

    const fs::path previous = work / "previous.app";
    // Clears any previous.app left by an earlier run, so the rename below has a free target.
    fs::remove_all(previous, ec);
    fs::rename(bundle, previous, ec);
    if (ec) return ec.message();
    fs::rename(new_app, bundle, ec);
    if (ec) {
        std::error_code ignored;
        // Tries to move the old folder back into place. A failure here is dropped so that the
        // caller gets the first error.
        fs::rename(previous, bundle, ignored);
        return ec.message();
    }
    // Also deletes previous.app, because it lies inside work. Errors are not reported, since the
    // install has already taken place.
    fs::remove_all(work, ec);

    if (relaunch) update::relaunch(bundle);
    return std::nullopt;
}

void relaunch(const fs::path& bundle) {
    // A session of its own and no inherited descriptor: the new instance must be able to take the
    // workers' port once this one is gone.
    process::Command command({"/bin/sh", "-c", "sleep 1; exec \"$0\"", (bundle / "bin" / "quillmesh").string()});
    command.new_session = true;
    process::start_detached(command);
}

}  // namespace update
