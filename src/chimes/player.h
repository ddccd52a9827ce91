#pragma once
// Playing a named sound: one of the chimes, else one of the eight named system sounds (from the
// freedesktop sound theme), else nothing. The player runs detached and is reaped when it ends.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chimes {

// The file for a named system sound ("Glass", "Pop", ...), when the sound theme is installed.
std::optional<std::filesystem::path> system_sound(
    const std::string& name, const std::filesystem::path& theme_dir = "/usr/share/sounds/freedesktop/stereo");

// What would be played for `name`: the chime's file (written the first time) or a system sound.
std::optional<std::filesystem::path> sound_file(const std::filesystem::path& data_folder, const std::string& name);

// The players tried in order; the first one found starts. `paplay` plays both WAV and Ogg files;
// `aplay` only WAV.
struct Players {
    std::vector<std::string> wav = {"paplay", "aplay"};
    std::vector<std::string> other = {"paplay"};
};

// Starts a player for `name`; returns false when there is nothing to play or no player started.
bool play(const std::filesystem::path& data_folder, const std::string& name, const Players& players = {});

}  // namespace chimes
