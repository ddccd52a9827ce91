// The download thread: fetch, verify, unpack, verify again, then leave the notes for the next start.
#include <chrono>
#include <fstream>
#include <future>

#include "update/bundle.h"
#include "update/fetch.h"
#include "update/unpack.h"
#include "update/updater.h"
#include "update/verify.h"

namespace update {

namespace fs = std::filesystem;

namespace {

// Runs curl for the archive, reporting progress every 150 ms. The error sentence, if any.
std::optional<std::string> fetch_archive(Updater::Shared& shared, const Release& release, const fs::path& zip) {
    // A 900 s limit for curl on the archive, instead of the 20 s used for small fetches.
    process::Command command = curl_command(900, {"-o", zip.string(), release.zip_url});
    // The lambda copies the command, so the async run never reads the local after this function
    // has returned.
    auto running = std::async(std::launch::async, [command] { return process::run(command); });
    while (running.wait_for(std::chrono::milliseconds(150)) != std::future_status::ready) {
        std::error_code ec;
        // Before curl has created the file, file_size fails and progress is reported from 0 bytes.
        auto bytes = fs::file_size(zip, ec);
        shared.set(Downloading{release, download_progress(ec ? 0 : bytes, release.size)});
    }
    process::Result result = running.get();
    if (result.start_error) return "could not run curl: " + result.start_error->text;
    // A curl exit that is not ok gives one fixed sentence; curl's own message is not passed on.
    if (!result.ok()) return std::string("The download failed. Try again later.");
    return std::nullopt;
}

std::string could_not_write(const std::error_code& ec) {
    return "Could not write next to the app (" + ec.message() + "). Is it in a folder you can change?";
}

std::optional<std::string> fetch_and_verify(Updater::Shared& shared, const Config& config, const Release& release,
                                            fs::path& app) {
    // No bundle means the program is not running from a .app folder, so there is nowhere to
    // install.
    auto bundle = config.bundle();
    if (!bundle) return std::string("Updates install into Quillmesh.app; this copy runs from a build folder.");
    const fs::path parent = bundle->parent_path();
    if (parent.empty()) return std::string("unknown app folder");

    const fs::path work = parent / ".quillmesh-update";
    std::error_code ec;
    // Any leftovers from an earlier attempt are deleted first, so the files checked below all come
    // from this download.
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    if (ec) return could_not_write(ec);

    const fs::path zip = work / "update.zip";
    if (auto error = fetch_archive(shared, release, zip)) return error;

    Fetched sha = curl(config.trust.site, {release.sha_url});
    if (!sha.bytes) return sha.error;
    std::string error;
    // The hash is taken over the file on disk, which is the same file the signature and the
    // unpacking use below.
    auto actual = sha256_file(zip, &error);
    if (!actual) return error;
    if (!fingerprints_match(fingerprint_word(*sha.bytes), *actual))
        return std::string("The download did not match its fingerprint, so it was not installed.");

    // The fingerprint comes from the same place as the archive: only the signature proves who made
    // it, and it is checked before anything of the archive is unpacked.
    Fetched signature = curl(config.trust.site, {release.zip_url + ".sig"});
    if (!signature.bytes || !signed_by_us(zip, *signature.bytes, config.trust.public_key_pem))
        return std::string("The update is not signed by Quillmesh, so it was not installed.");

    // Unpacked under a temporary name that becomes "new" only once every check has passed.
    const fs::path unpacking = work / "unpacking";
    // unpack_zip returns something true on failure.
    if (unpack_zip(zip, unpacking)) return std::string("The update could not be unpacked.");
    auto found = find_app(unpacking, error);
    // An empty error means the listing worked but found no .app; a non-empty error is the listing
    // failure.
    if (!found) return error.empty() ? std::string("The update has no app inside.") : error;
    Manifest manifest = read_manifest(*found);
    if (manifest.id != kAppId) return std::string("The update is not Quillmesh, so it was not installed.");
    // The version is checked against the one in the feed, so an archive signed for another release
    // is not installed under this release's name.
    if (manifest.version != release.version) return std::string("The update's version does not match the release.");

    const fs::path verified = work / "new";
    // Renamed only now, so any "new" folder that exists has passed every check. install_over
    // depends on this name and layout.
    fs::rename(unpacking, verified, ec);
    if (ec) return could_not_write(ec);
    app = verified / found->filename();
    return std::nullopt;
}

State download_and_verify(Updater::Shared& shared, const Config& config, const Release& release) {
    fs::path app;
    if (auto error = fetch_and_verify(shared, config, release, app)) return Failed{std::move(*error)};
    std::error_code ec;
    // app is <work>/new/X.app, so two parents up is <work>, where the archive was saved. It is no
    // longer needed once the app has been verified.
    fs::remove(app.parent_path().parent_path() / "update.zip", ec);
    if (config.notes_folder && fs::is_directory(*config.notes_folder, ec)) {
        // Written as the version on the first line, followed by the notes. It replaces any earlier
        // file and is written only when the folder already exists.
        std::ofstream out(*config.notes_folder / "whats-new.md", std::ios::binary | std::ios::trunc);
        out << release.version << "\n" << release.notes;
    }
    return Ready{release, app.string()};
}

}  // namespace

void run_download(Updater::Shared& shared, const Config& config, const Release& release) {
    State last = download_and_verify(shared, config, release);
    {
        std::lock_guard lock(shared.mutex);
        // The final state and the end of the running flag are changed under one lock, so a reader
        // never sees one without the other.
        shared.state = std::move(last);
        shared.download_running = false;
    }
    // Wakes waiters after the lock is released, so a woken thread can take the mutex at once.
    shared.wake();
}

}  // namespace update
