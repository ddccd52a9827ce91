/*
 * Sets up a release site for update tests. The constructor makes two ed25519 key pairs with
 * openssl and starts a loopback HTTPS server. It points the update environment at that server, the
 * signing public key and the certificate, and keeps the old values for the destructor. publish
 * writes and serves a zip with its checksum and signature, announce serves the feed, and replace
 * and withdraw change files by full URL.
 */
#include "support/release_site.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "support/run_command.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void shell(const std::string& line) {
    auto r = run_command(line);
    // A failing command fails the test without aborting it and shows the command with its output.
    EXPECT_EQ(r.exit_code, 0) << line << "\n" << r.output;
}

}  // namespace

std::vector<ZipEntry> app_entries(const std::string& version, const std::string& folder, const std::string& id) {
    return {{folder + "/", "", ZipEntry::Folder},
            {folder + "/app.json", R"({"id":")" + id + R"(","version":")" + version + "\"}"},
            {folder + "/bin/quillmesh", "#!/bin/sh\n", ZipEntry::File, 0755}};
}

ReleaseSite::ReleaseSite(const fs::path& root) : server(root / "tls"), root(root) {
    const fs::path keys = root / "keys";
    fs::create_directories(keys);
    // Each name gets a private key name.pem and its public half name.pub.
    for (const char* name : {"signing", "stranger"})
        shell("openssl genpkey -algorithm ed25519 -out " + quoted(keys / (std::string(name) + ".pem")) +
              " && openssl pkey -pubout -in " + quoted(keys / (std::string(name) + ".pem")) + " -out " +
              quoted(keys / (std::string(name) + ".pub")) + " 2>&1");
    set_env("QUILLMESH_UPDATE_SITE", server.origin());
    set_env("QUILLMESH_UPDATE_KEY", (keys / "signing.pub").string());
    set_env("CURL_CA_BUNDLE", server.ca_file().string());
}

ReleaseSite::~ReleaseSite() {
    // Puts back each saved value, and unsets names that had none.
    for (const auto& [name, value] : saved_env_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ReleaseSite::set_env(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
}

update::Config ReleaseSite::config(const std::string& version, const fs::path& bundle,
                                   std::optional<fs::path> notes) const {
    auto c = update::Config::system(std::move(notes));
    c.running_version = version;
    // The bundle callback always answers with the given folder.
    c.bundle = [bundle] { return std::optional<fs::path>(bundle); };
    return c;
}

update::Release ReleaseSite::publish(const std::string& version, const std::vector<ZipEntry>& entries,
                                     const std::string& signer) {
    const std::string name = "Quillmesh-" + version + "-linux-x86_64.zip";
    const fs::path zip = root / "site" / name;
    fs::create_directories(zip.parent_path());
    write_zip(zip, entries);
    // As the release script writes them: the sum in capitals does not matter.
    shell("cd " + quoted(zip.parent_path()) + " && sha256sum " + name + " | tr a-f A-F > " + name +
          ".sha256 && openssl pkeyutl -sign -rawin -inkey " + quoted(root / "keys" / (signer + ".pem")) + " -in " +
          name + " | base64 -w0 > " + name + ".sig");
    // Serves the zip, .sha256 and .sig under the same name at the site root.
    for (const char* suffix : {"", ".sha256", ".sig"}) server.serve("/" + name + suffix, read_file(zip.string() + suffix));
    std::string bytes = read_file(zip);
    // The release holds fixed notes, the zip and checksum URLs, an empty string and the zip's size
    // in bytes.
    return {version, "## New\n- Boards", server.origin() + name, server.origin() + name + ".sha256", "", bytes.size()};
}

void ReleaseSite::announce(const update::Release& release) {
    server.serve("/latest.json", nlohmann::json{{"version", release.version},
                                                {"zip_url", release.zip_url},
                                                {"sha_url", release.sha_url},
                                                {"notes", release.notes},
                                                {"size", release.size}}
                                     .dump());
}

void ReleaseSite::replace(const std::string& url, std::string body) {
    server.serve(url.substr(server.origin().size() - 1), std::move(body));
}

void ReleaseSite::withdraw(const std::string& url) { server.remove(url.substr(server.origin().size() - 1)); }

}  // namespace testing_support
