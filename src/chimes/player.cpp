/*
 * Resolves a sound name to a file, preferring a generated chime over a themed system sound, then
 * launches the first player program that starts for that file type.
 */
#include "chimes/player.h"

#include <utility>

#include "chimes/chimes.h"
#include "process/runner.h"

namespace chimes {

namespace {

// The eight system sound names, mapped to sounds of the same character in the freedesktop theme.
const std::pair<const char*, const char*> kSystemSounds[] = {
    {"Pop", "message-new-instant"},
    {"Ping", "bell"},
    {"Tink", "audio-volume-change"},
    {"Purr", "message"},
    {"Hero", "complete"},
    {"Glass", "dialog-information"},
    {"Bottle", "window-attention"},
    {"Submarine", "service-login"},
};

}  // namespace

// Only the eight listed names match. The first existing file among .oga, .ogg and .wav wins, so
// "Glass" may give <theme_dir>/dialog-information.oga.
std::optional<std::filesystem::path> system_sound(const std::string& name, const std::filesystem::path& theme_dir) {
    for (const auto& [ours, theirs] : kSystemSounds) {
        if (name != ours) continue;
        for (const char* ext : {".oga", ".ogg", ".wav"}) {
            std::filesystem::path p = theme_dir / (std::string(theirs) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) return p;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> sound_file(const std::filesystem::path& data_folder, const std::string& name) {
    if (is_chime(name)) return file(data_folder, name);  // a chime that can't be made stays silent
    return system_sound(name);
}

bool play(const std::filesystem::path& data_folder, const std::string& name, const Players& players) {
    auto path = sound_file(data_folder, name);
    if (!path) return false;
    // A WAV file may use any player from the wav list; any other file uses only the other list.
    const auto& candidates = path->extension() == ".wav" ? players.wav : players.other;
    for (const std::string& player : candidates) {
        process::Command command;
        command.argv = {player, path->string()};
        // A player that fails to start is skipped and the next one is tried; true means only that
        // a player launched.
        if (process::start_detached(command)) return true;
    }
    return false;
}

}  // namespace chimes
