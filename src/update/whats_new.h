#pragma once
// What one run leaves for the next start: the release notes of an update, and why the update
// could not be installed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "update/version.h"

namespace update {

struct WhatsNew {
    std::string version;
    std::string notes;
    bool operator==(const WhatsNew&) const = default;
};

// Takes "whats-new.md" from the folder: when it reads (as UTF-8) it is deleted, and when it has a
// line feed and its first line is the running version the rest of the text becomes the notes.
// None otherwise.
std::optional<WhatsNew> take_whats_new(const std::filesystem::path& folder,
                                       std::string_view running_version = kRunningVersion);

// The reason an install at exit failed, left in "update-failed.txt" of the folder; the next start
// takes it (the file is deleted) and says so. Errors writing or reading it are ignored.
void leave_install_failure(const std::filesystem::path& folder, const std::string& error);
std::optional<std::string> take_install_failure(const std::filesystem::path& folder);

}  // namespace update
