#pragma once
// A release site on loopback HTTPS with a throwaway signing key, and the environment that points
// the program at it (site, key, certificate); the environment comes back when it goes.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/loopback_https.h"
#include "support/zip_writer.h"
#include "update/updater.h"

namespace testing_support {

// The entries of an application folder's archive with its manifest.
std::vector<ZipEntry> app_entries(const std::string& version, const std::string& folder = "Quillmesh.app",
                                  const std::string& id = "local.quillmesh.app");

class ReleaseSite {
public:
    // Keeps its certificate, keys and archives under `root`; the keys "signing" and "stranger".
    explicit ReleaseSite(const std::filesystem::path& root);
    ~ReleaseSite();

    LoopbackHttps server;
    std::filesystem::path root;

    // The program as configured from the environment, running `version` from the application
    // folder `bundle`, leaving its notes in `notes`.
    update::Config config(const std::string& version, const std::filesystem::path& bundle,
                          std::optional<std::filesystem::path> notes) const;
    // Publishes an archive with its fingerprint file and its signature by `signer`.
    update::Release publish(const std::string& version, const std::vector<ZipEntry>& entries,
                            const std::string& signer = "signing");
    // Publishes the feed naming the release.
    void announce(const update::Release& release);
    void replace(const std::string& url, std::string body);
    void withdraw(const std::string& url);
    void set_env(const std::string& name, const std::string& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

}  // namespace testing_support
