#pragma once
// Release notes the updater leaves for the first run of the new version.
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

}  // namespace update
