// The feed, the release site and the checks of a download that need no network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "support/eventually.h"
#include "support/temp_home.h"
#include "update/release.h"
#include "update/release_site.h"
#include "update/updater.h"
#include "update/verify.h"

namespace {

// The site every parse_release case is checked against: its origin and the host that download
// links must name.
const update::Site kSite{"https://updates.example.org/", "updates.example.org"};

// Builds a valid feed and applies changes as a JSON merge patch, so a key set to null is removed
// (the "no version" and "no sha" rows). An empty or non-object change, such as the null from {},
// leaves the base feed unchanged.
nlohmann::json feed(nlohmann::json changes) {
    nlohmann::json f = {{"version", "0.3.0"},
                        {"zip_url", "https://updates.example.org/q.zip"},
                        {"sha_url", "https://updates.example.org/q.zip.sha256"}};
    if (changes.is_object()) f.merge_patch(changes);
    return f;
}

// Sets an environment variable for one scope.
struct ScopedEnv {
    std::string name;
    // Holds the value present before the scope, or nothing if the variable was unset, so the
    // destructor restores exactly that state.
    std::optional<std::string> old;
    // A null value unsets the variable for the scope instead of setting it.
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        if (const char* o = std::getenv(name.c_str())) old = o;
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

}  // namespace

// Each row patches the valid feed; version is what parse_release must return, or none when the
// feed is refused. Leading v's are stripped. A pre-release suffix, an empty or v-only version, or
// a non-string or missing version refuses the feed. So do plain http, a missing sha link, or a
// link on any other host, including one that merely begins with the site's host name.
TEST(ParseRelease, FeedRules) {
    struct Case {
        const char* what;
        nlohmann::json changes;
        std::optional<std::string> version;  // none: no release
    } cases[] = {
        {"plain", {}, "0.3.0"},
        {"leading v's", {{"version", "vv0.3.0"}}, "0.3.0"},
        {"pre-release", {{"version", "0.3.0-beta"}}, std::nullopt},
        {"empty", {{"version", ""}}, std::nullopt},
        {"v only", {{"version", "vvv"}}, std::nullopt},
        {"not text", {{"version", 3}}, std::nullopt},
        {"no version", {{"version", nullptr}}, std::nullopt},
        {"zip elsewhere", {{"zip_url", "https://evil.example.org/q.zip"}}, std::nullopt},
        {"zip on a longer host", {{"zip_url", "https://updates.example.org.evil.net/q.zip"}}, std::nullopt},
        {"zip over http", {{"zip_url", "http://updates.example.org/q.zip"}}, std::nullopt},
        {"sha elsewhere", {{"sha_url", "https://evil.example.org/q.sha256"}}, std::nullopt},
        {"no sha", {{"sha_url", nullptr}}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto release = update::parse_release(feed(c.changes), kSite);
        ASSERT_EQ(release.has_value(), c.version.has_value()) << c.what;
        if (release) {
            EXPECT_EQ(release->version, *c.version) << c.what;
        }
    }
    // A feed that is a JSON array rather than an object yields no release.
    EXPECT_FALSE(update::parse_release(nlohmann::json::array(), kSite));
}

// The size is read only from a non-negative integer, whether built in code or parsed from text; a
// fraction, negative number, string or null reads as 0. Notes lose surrounding whitespace, and
// non-string or absent notes read as empty.
TEST(ParseRelease, NotesAndSize) {
    struct Case {
        nlohmann::json size;
        std::uint64_t read;
    } sizes[] = {{1234, 1234}, {nlohmann::json::parse("1234"), 1234}, {0, 0}, {-1, 0}, {1.5, 0}, {"12", 0}, {nullptr, 0}};
    for (const auto& c : sizes) EXPECT_EQ(update::parse_release(feed({{"size", c.size}}), kSite)->size, c.read) << c.size;
    EXPECT_EQ(update::parse_release(feed({{"notes", "  \n## New\n- Boards\n\t"}}), kSite)->notes, "## New\n- Boards");
    EXPECT_EQ(update::parse_release(feed({{"notes", 7}}), kSite)->notes, "");
    EXPECT_EQ(update::parse_release(feed({}), kSite)->notes, "");
}

TEST(ReleaseSite, Addresses) {
    struct Case {
        const char* address;
        bool loopback_only;
        std::optional<update::Site> site;
    } cases[] = {
        {"https://127.0.0.1:8443", true, update::Site{"https://127.0.0.1:8443/", "127.0.0.1"}},
        {"https://127.0.0.1:8443/", true, update::Site{"https://127.0.0.1:8443/", "127.0.0.1"}},
        {"https://[::1]:9000/", true, update::Site{"https://[::1]:9000/", "::1"}},
        {"https://localhost/", true, update::Site{"https://localhost/", "localhost"}},
        {"https://updates.example.org/", true, std::nullopt},
        {"https://updates.example.org/", false, update::Site{"https://updates.example.org/", "updates.example.org"}},
        {"http://127.0.0.1:8443/", true, std::nullopt},
        {"https://127.0.0.1:8443/feed/", true, std::nullopt},
        {"https://127.0.0.1:0/", true, std::nullopt},
        {"https://127.0.0.1:99999/", true, std::nullopt},
        {"https://127.0.0.1:/", true, std::nullopt},
        {"https://user@127.0.0.1/", true, std::nullopt},
        {"https://127.0.0.1.evil.net/", true, std::nullopt},
        {"https:///", false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(update::parse_site(c.address, c.loopback_only), c.site) << c.address;
    // The address compiled into the build must parse with parse_site's default second argument.
    EXPECT_TRUE(update::parse_site(update::kBuiltInSite)) << "the build's site";
}

// configured_trust reads QUILLMESH_UPDATE_SITE and QUILLMESH_UPDATE_KEY. A non-loopback or unset
// site keeps the built-in site and key, and the key variable is then ignored. A loopback site
// replaces the site and takes its key from the named file's text.
TEST(ReleaseSite, OnlyALoopbackSiteReplacesTheBuiltInOnesAndOnlyItBringsAKey) {
    testing_support::TempHome home;
    // The key file only has to be readable text; the test compares the text returned, not whether
    // it is a working key.
    auto key = testing_support::write_file(home.root() / "key.pem", "-----BEGIN PUBLIC KEY-----\ntest\n");
    const update::Site built_in = *update::parse_site(update::kBuiltInSite);
    {
        ScopedEnv site("QUILLMESH_UPDATE_SITE", "https://updates.example.org/");
        ScopedEnv k("QUILLMESH_UPDATE_KEY", key.c_str());
        auto trust = update::configured_trust();
        EXPECT_EQ(trust.site, built_in);
        EXPECT_EQ(trust.public_key_pem, update::kBuiltInKey);
    }
    {
        // nullptr unsets the site variable for this scope, so the built-in site applies even
        // though a key file is named.
        ScopedEnv site(std::string("QUILLMESH_UPDATE_SITE"), nullptr);
        ScopedEnv k("QUILLMESH_UPDATE_KEY", key.c_str());
        EXPECT_EQ(update::configured_trust().public_key_pem, update::kBuiltInKey);
    }
    {
        ScopedEnv site("QUILLMESH_UPDATE_SITE", "https://127.0.0.1:8443");
        ScopedEnv k("QUILLMESH_UPDATE_KEY", key.c_str());
        auto trust = update::configured_trust();
        EXPECT_EQ(trust.site.origin, "https://127.0.0.1:8443/");
        EXPECT_EQ(trust.public_key_pem, "-----BEGIN PUBLIC KEY-----\ntest\n");
    }
    {
        // A loopback site whose key cannot be read trusts nothing rather than the built-in key.
        ScopedEnv site("QUILLMESH_UPDATE_SITE", "https://127.0.0.1:8443");
        ScopedEnv k("QUILLMESH_UPDATE_KEY", (home.root() / "missing.pem").c_str());
        EXPECT_EQ(update::configured_trust().public_key_pem, "");
    }
}

// fingerprint_word takes the first whitespace-separated word of a checksum file, skipping leading
// whitespace. fingerprints_match then needs exactly the 64 hex digits of the expected sum in
// either case. One digit short, one extra digit, an empty answer or a stray leading byte fails.
TEST(Fingerprint, FirstWordAnyCaseExactlySixtyFourDigits) {
    const std::string sum = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    std::string upper = sum;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    struct Case {
        std::string answer;
        bool match;
    } cases[] = {
        {sum, true},
        {upper + "  Quillmesh-0.3.0-linux-x86_64.zip\n", true},
        {"\n\t " + sum + "\n", true},
        {sum.substr(1), false},
        {sum.substr(1) + "  q.zip", false},
        {sum + "0", false},
        {"", false},
        {"\xff" + sum, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::fingerprints_match(update::fingerprint_word(c.answer), sum), c.match) << c.answer;
    // Two empty values are not a match, so an empty expected sum never passes.
    EXPECT_FALSE(update::fingerprints_match("", ""));
}

// Progress is done divided by total, capped at 0.99, so 1000 of 1000 bytes still reads 0.99. An
// unknown size of 0 shows a steady 0.5 however many bytes have arrived.
TEST(DownloadProgress, ShareOfTheKnownSizeElseSteady) {
    EXPECT_EQ(update::download_progress(0, 1000), 0.0f);
    EXPECT_EQ(update::download_progress(250, 1000), 0.25f);
    EXPECT_EQ(update::download_progress(1000, 1000), 0.99f);
    EXPECT_EQ(update::download_progress(5000, 1000), 0.99f);
    EXPECT_EQ(update::download_progress(0, 0), 0.5f);
    EXPECT_EQ(update::download_progress(123456, 0), 0.5f);
}

// A ready update handed over for installation is never clobbered: no check or download follows.
TEST(Updater, StagedUpdateRefusesCheckAndDownload) {
    // Trust is a loopback site with an empty key and the current version is "1.0"; the last member
    // is the bundle callback, and returning no path means no application folder is found.
    update::Config config{{{"https://127.0.0.1:1/", "127.0.0.1"}, ""}, "1.0", std::nullopt, [] {
                              return std::optional<std::filesystem::path>();
                          }};
    update::Updater updater(config);
    // stage returns nothing while the updater holds no Ready update.
    EXPECT_FALSE(updater.stage());
    update::Release release{"2.0", "notes", "", "", "", 0};
    updater.set(update::Ready{release, "/apps/.quillmesh-update/new/Quillmesh.app"});
    EXPECT_FALSE(updater.check(nullptr)) << "nothing checks while an update is ready";
    // stage hands over the Ready update's folder, returns the state to Idle and marks the updater
    // staged. From then on, check and download both refuse and the state stays Idle.
    auto ready = updater.stage();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->app_path, "/apps/.quillmesh-update/new/Quillmesh.app");
    EXPECT_TRUE(std::holds_alternative<update::Idle>(updater.get()));
    EXPECT_TRUE(updater.staged());
    EXPECT_FALSE(updater.check(nullptr));
    EXPECT_FALSE(updater.download(release, nullptr));
    EXPECT_TRUE(std::holds_alternative<update::Idle>(updater.get()));
}

// Two downloads would delete each other's files, and a check ending meanwhile must not hide one.
TEST(Updater, OneDownloadAtATimeAndNoCheckOverIt) {
    std::promise<void> go;
    // The download thread blocks on this shared future inside the bundle callback until go is set,
    // so the first download is still running while the second download and the check are tried.
    std::shared_future<void> released = go.get_future().share();
    update::Config config{{{"https://127.0.0.1:1/", "127.0.0.1"}, ""}, "1.0", std::nullopt, [released] {
                              released.wait();  // the download thread waits here
                              return std::optional<std::filesystem::path>();
                          }};
    update::Updater updater(config);
    update::Release release{"2.0", "", "", "", "", 0};
    ASSERT_TRUE(updater.download(release, nullptr));
    EXPECT_FALSE(updater.download(release, nullptr));
    EXPECT_FALSE(updater.check(nullptr));
    go.set_value();
    // Once released, the download finds no bundle and ends Failed; only after that may another
    // download start.
    ASSERT_TRUE(testing_support::eventually(
        [&] { return std::holds_alternative<update::Failed>(updater.get()); }));
    EXPECT_TRUE(updater.download(release, nullptr)) << "the first one has ended";
    ASSERT_TRUE(testing_support::eventually(
        [&] { return std::holds_alternative<update::Failed>(updater.get()); }));

    // set_after_check leaves a Downloading state in place, so a check that ends during a download
    // cannot replace it.
    update::Updater::Shared shared;
    shared.state = update::Downloading{release, 0.5f};
    shared.set_after_check(update::UpToDate{});
    EXPECT_TRUE(std::holds_alternative<update::Downloading>(shared.state));
}
