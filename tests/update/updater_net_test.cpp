// Checking and downloading against a release site on loopback HTTPS, with the site, its
// certificate and the signing key injected the way a person testing the real program would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <nlohmann/json.hpp>

#include "support/eventually.h"
#include "support/release_site.h"
#include "support/run_command.h"
#include "support/temp_home.h"
#include "support/zip_writer.h"
#include "update/bundle.h"
#include "update/updater.h"
#include "update/whats_new.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_command;
using testing_support::write_file;
using testing_support::app_entries;
using testing_support::ZipEntry;

namespace {

// Wraps the path in single quotes so spaces in the temporary path survive the shell command line.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A non-zero exit fails the current test but still returns the output, so the caller carries on
// with whatever was printed.
std::string shell(const std::string& line) {
    auto r = run_command(line);
    EXPECT_EQ(r.exit_code, 0) << line << "\n" << r.output;
    return r.output;
}

// The site and its loopback HTTPS server live under the temporary home. Downloads go to work, next
// to the installed bundle; tests check that work/new, work/update.zip and work/unpacking hold only
// what they should.
struct ReleaseSite : ::testing::Test {
    testing_support::TempHome home;
    testing_support::ReleaseSite site{home.root()};
    testing_support::LoopbackHttps& server = site.server;
    fs::path apps = home.root() / "apps";
    fs::path bundle = apps / "Quillmesh.app";
    fs::path work = apps / ".quillmesh-update";

    // Every test starts with an installed 1.0 manifest under the id local.quillmesh.app. The
    // failure table later requires that version to still read 1.0.
    void SetUp() override { write_file(bundle / "app.json", R"({"id":"local.quillmesh.app","version":"1.0"})"); }

    // The program as configured from the environment, running version 1.0 from `bundle`.
    update::Config config() { return site.config("1.0", bundle, home.data()); }
    // The signer defaults to "signing", the key the config trusts; passing "stranger" publishes a
    // signature the updater must reject.
    update::Release publish(const std::string& version, const std::vector<ZipEntry>& entries,
                            const std::string& signer = "signing") {
        return site.publish(version, entries, signer);
    }
    void replace(const std::string& url, std::string body) { site.replace(url, std::move(body)); }
    void withdraw(const std::string& url) { site.withdraw(url); }
    void set_env(const std::string& name, const std::string& value) { site.set_env(name, value); }

    // Polls until the state is neither Checking nor Downloading and returns the last state read.
    // If eventually gives up, the test fails and the caller still gets that last state.
    static update::State settle(update::Updater& updater) {
        update::State s;
        EXPECT_TRUE(testing_support::eventually([&] {
            s = updater.get();
            return !std::holds_alternative<update::Checking>(s) && !std::holds_alternative<update::Downloading>(s);
        }));
        return s;
    }
    // A new Updater per call keeps state from carrying between table cases. check(nullptr) must
    // report that the check was started.
    update::State check(update::Config c) {
        update::Updater updater(std::move(c));
        EXPECT_TRUE(updater.check(nullptr));
        return settle(updater);
    }
    update::State download(const update::Release& release, update::Config c) {
        update::Updater updater(std::move(c));
        EXPECT_TRUE(updater.download(release, nullptr));
        return settle(updater);
    }
    // Non-failed states map to "(no failure)", so a mismatch against an expected sentence still
    // shows that no failure happened.
    static std::string failure(const update::State& s) {
        auto* f = std::get_if<update::Failed>(&s);
        return f ? f->message : "(no failure)";
    }
};

}  // namespace

TEST_F(ReleaseSite, CheckReadsTheFeed) {
    const std::string zip = server.origin() + "q.zip", sha = server.origin() + "q.zip.sha256";
    // The archive URL defaults to q.zip on the server's own origin; passing another URL tests
    // where the archive may come from.
    auto feed = [&](const std::string& version, const std::string& zip_url = "") {
        return nlohmann::json{{"version", version}, {"zip_url", zip_url.empty() ? zip : zip_url}, {"sha_url", sha}}.dump();
    };
    struct Case {
        std::optional<std::string> feed;  // none: not on the site
        std::string outcome;              // the version offered, "up to date" or the failure
    } cases[] = {
        {feed("v2.0"), "2.0"},
        {feed("vv1.0.1"), "1.0.1"},
        {feed("1.0"), "up to date"},
        {feed("0.9.9"), "up to date"},
        {feed("2.0-beta"), "up to date"},
        {feed(""), "up to date"},
        {feed("vvv"), "up to date"},
        {feed("2.0", "https://127.0.0.2/q.zip"), "up to date"},
        {"{\"version\": \"2.0\"", "Could not check for updates (no connection to 127.0.0.1)."},
        {std::nullopt, "Could not check for updates (no connection to 127.0.0.1)."},
    };
    for (const auto& c : cases) {
        if (c.feed)
            server.serve("/latest.json", *c.feed);
        else
            server.remove("/latest.json");
        auto state = check(config());
        // Start from "up to date" or the failure text, then let an Available state overwrite it
        // with the offered version.
        std::string outcome = std::holds_alternative<update::UpToDate>(state) ? "up to date" : failure(state);
        if (auto* a = std::get_if<update::Available>(&state)) outcome = a->release.version;
        EXPECT_EQ(outcome, c.outcome) << c.feed.value_or("(none)");
    }
}

TEST_F(ReleaseSite, DownloadVerifiesUnpacksAndLeavesTheNotes) {
    auto release = publish("2.0", app_entries("2.0"));
    // A stale file in work/new shows that a download replaces the earlier unpacked bundle rather
    // than merging into it.
    write_file(work / "new" / "Quillmesh.app" / "stale", "from an earlier download");
    auto state = download(release, config());
    auto* ready = std::get_if<update::Ready>(&state);
    ASSERT_TRUE(ready) << failure(state);
    EXPECT_EQ(ready->release, release);
    EXPECT_EQ(ready->app_path, (work / "new" / "Quillmesh.app").string());
    EXPECT_EQ(update::read_manifest(ready->app_path).version, "2.0");
    EXPECT_FALSE(fs::exists(work / "new" / "Quillmesh.app" / "stale"));
    // After success only work/new remains: the downloaded zip and the unpacking folder are both
    // gone.
    EXPECT_FALSE(fs::exists(work / "update.zip"));
    EXPECT_FALSE(fs::exists(work / "unpacking"));

    // The new version, started from the same data folder, shows the notes once.
    EXPECT_EQ(update::take_whats_new(home.data(), "2.0"), (update::WhatsNew{"2.0", "## New\n- Boards"}));
    // install_over returns no error and the installed manifest then reads 2.0. The notes were
    // written to the data folder during the download and are taken here as the new version would
    // take them.
    EXPECT_EQ(update::install_over(bundle, ready->app_path, false, "1.0"), std::nullopt);
    EXPECT_EQ(update::read_manifest(bundle).version, "2.0");
}

// Each case's prepare may change the config's bundle lookup or the published files, and returns
// the release to download. The case then expects exactly one user-facing sentence.
TEST_F(ReleaseSite, EveryFailureHasItsSentence) {
    struct Case {
        const char* what;
        std::function<update::Release(update::Config&)> prepare;
        std::string message;
    } cases[] = {
        {"build folder",
         [&](update::Config& c) {
             // This test program's own location is not inside a .app bundle, so installing is
             // refused with the build-folder sentence.
             c.bundle = [] { return update::own_bundle(); };  // this test program's own
             return publish("2.0", app_entries("2.0"));
         },
         "Updates install into Quillmesh.app; this copy runs from a build folder."},
        {"no parent",
         [&](update::Config& c) {
             // A bare relative name has no parent folder to put work in.
             c.bundle = [] { return std::optional<fs::path>("Quillmesh.app"); };
             return publish("2.0", app_entries("2.0"));
         },
         "unknown app folder"},
        {"work folder",
         [&](update::Config& c) {
             write_file(home.root() / "file", "");
             // The bundle's parent is a regular file, so creating the work folder fails. The
             // system's reason, "Not a directory", appears inside the sentence.
             c.bundle = [&] { return std::optional<fs::path>(home.root() / "file" / "Quillmesh.app"); };
             return publish("2.0", app_entries("2.0"));
         },
         "Could not write next to the app (Not a directory). Is it in a folder you can change?"},
        {"archive missing",
         [&](update::Config&) {
             auto r = publish("2.0", app_entries("2.0"));
             withdraw(r.zip_url);
             return r;
         },
         "The download failed. Try again later."},
        {"fingerprint missing",
         [&](update::Config&) {
             auto r = publish("2.0", app_entries("2.0"));
             withdraw(r.sha_url);
             return r;
         },
         "127.0.0.1 could not be reached"},
        {"fingerprint of other bytes",
         [&](update::Config&) {
             auto r = publish("2.0", app_entries("2.0"));
             // A well-formed 64-digit fingerprint that belongs to other bytes.
             replace(r.sha_url, std::string(64, 'a') + "  q.zip\n");
             return r;
         },
         "The download did not match its fingerprint, so it was not installed."},
        {"fingerprint of 63 digits",
         [&](update::Config&) {
             auto r = publish("2.0", app_entries("2.0"));
             // sha256sum prints the digest first; dropping its first character leaves 63 digits,
             // which must be rejected as not matching rather than read as a shorter digest.
             std::string sum = shell("sha256sum " + quoted(home.root() / "site" / fs::path(r.zip_url).filename()));
             replace(r.sha_url, sum.substr(1));
             return r;
         },
         "The download did not match its fingerprint, so it was not installed."},
        {"unsigned",
         [&](update::Config&) {
             auto r = publish("2.0", app_entries("2.0"));
             withdraw(r.zip_url + ".sig");
             return r;
         },
         "The update is not signed by Quillmesh, so it was not installed."},
        {"signed by a stranger", [&](update::Config&) { return publish("2.0", app_entries("2.0"), "stranger"); },
         "The update is not signed by Quillmesh, so it was not installed."},
        {"signature of another archive",
         [&](update::Config&) {
             auto old = publish("1.5", app_entries("1.5"));
             auto r = publish("2.0", app_entries("2.0"));
             // A genuine signature, but made over the 1.5 archive, must not vouch for the 2.0 one.
             replace(r.zip_url + ".sig", read_file(home.root() / "site" / "Quillmesh-1.5-linux-x86_64.zip.sig"));
             return r;
         },
         "The update is not signed by Quillmesh, so it was not installed."},
        {"hostile archive",
         [&](update::Config&) {
             auto entries = app_entries("2.0");
             // A path escaping the unpack folder makes the whole update fail to unpack. The checks
             // after the loop confirm that no x appeared in the home root or apps.
             entries.push_back({"../x", "owned"});
             return publish("2.0", entries);
         },
         "The update could not be unpacked."},
        {"upper-case extension", [&](update::Config&) { return publish("2.0", app_entries("2.0", "Quillmesh.APP")); },
         "The update has no app inside."},
        {"another program",
         [&](update::Config&) { return publish("2.0", app_entries("2.0", "Quillmesh.app", "local.other.app")); },
         "The update is not Quillmesh, so it was not installed."},
        {"no manifest", [&](update::Config&) { return publish("2.0", {{"Quillmesh.app/bin/quillmesh", "x"}}); },
         "The update is not Quillmesh, so it was not installed."},
        {"newer than the feed says", [&](update::Config&) { auto r = publish("2.0", app_entries("3.0")); return r; },
         "The update's version does not match the release."},
    };
    // A fresh config per case undoes any bundle override from the previous one. After every
    // failure, work/new must not exist and the installed version must still be 1.0.
    for (const auto& c : cases) {
        auto config = this->config();
        auto release = c.prepare(config);
        auto state = download(release, config);
        EXPECT_EQ(failure(state), c.message) << c.what;
        // Nothing unverified ever lies where an install would take it from.
        EXPECT_FALSE(fs::exists(work / "new")) << c.what;
        EXPECT_EQ(update::read_manifest(bundle).version, "1.0") << c.what;
    }
    EXPECT_FALSE(fs::exists(home.root() / "x"));
    EXPECT_FALSE(fs::exists(apps / "x"));
}

TEST_F(ReleaseSite, WithoutCurlTheDownloadSaysSo) {
    auto release = publish("2.0", app_entries("2.0"));
    // With PATH pointing at an empty folder the downloader cannot find curl, and its launch error
    // is the failure message.
    set_env("PATH", (home.root() / "empty").string());
    EXPECT_EQ(failure(download(release, config())), "could not run curl: command not found: curl");
}
