#pragma once
// state.json in the data folder: reading it at start-up (setting aside a file that cannot be
// used), writing it, and the backups made before sync changes anything.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/save_file.h"

namespace app {

struct LoadedState {
    SaveFile file;  // the defaults unless the file was read
    // False when an unusable state.json could not be set aside: it must then not be replaced.
    bool may_save = true;
    // Where an unusable state.json went.
    std::optional<std::filesystem::path> set_aside;
    // Why state.json could not be used, as the end of "couldn't use it: …"; empty when it was
    // used or missing.
    std::string problem;
};

// Far above any real state (a thousand tabs take well under a megabyte); a larger file would only
// hold the window up while it is parsed, so it counts as unusable.
inline constexpr std::size_t kStateFileCap = 16u << 20;

// A missing state.json gives the defaults. One that cannot be read or parsed is moved, unchanged
// but for its mode (0600, as state.json is written), to "state-unreadable-<ms>.json" beside it
// before anything can overwrite it. Anything but a regular file (a pipe, a device), or a file over
// kStateFileCap, is unusable too and is never read: start-up never waits on it.
LoadedState load_state(const std::filesystem::path& dir, std::uint64_t now_ms);

// What the window tells the user about a state file it could not use: the sentence and the file
// to show in the file manager. None when the state was used or there was none.
struct StateNotice {
    std::string text;
    std::filesystem::path file;
};
std::optional<StateNotice> state_notice(const std::filesystem::path& dir, const LoadedState& loaded);

// The name of state.json's temporary file for this process: two processes never share one.
std::string state_tmp_suffix();

// Removes the temporary files of state.json that writers killed mid-write left behind: those
// whose process is gone. This process's own and a live one's stay. When state.json is a link,
// the folder of the file it leads to is swept the same way.
void remove_stale_state_tmp(const std::filesystem::path& dir);

// Writes state.json through this process's own temporary file, making the folder first. When
// state.json is a symbolic link (a chain of them, or one to a file not made yet), the file at
// its end is replaced, through a temporary file beside it, and the links stay; a link that
// cannot be written through is never replaced instead. On failure `why` (when given) says why,
// as a sentence's end: "state.json links to /x/state.json, and the folder /x can't be written
// (Permission denied)".
bool store_state(const std::filesystem::path& dir, const std::string& text, std::string* why = nullptr);

inline constexpr std::size_t kBackupsKept = 10;

// Copies state.json to backups/state-<ms>-<reason>.json and keeps the newest kBackupsKept of
// these copies. Files of other names in the folder are neither counted nor touched.
void backup_state_in(const std::filesystem::path& dir, const std::string& reason, std::uint64_t now_ms);

}  // namespace app
