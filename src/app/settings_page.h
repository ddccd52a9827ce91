#pragma once
// The page the settings window shows. Never saved.
#include <cstdint>

namespace app {

enum class SettingsPage : std::uint8_t {
    Appearance = 0,
    Agents = 1,
    Notifications = 2,
    VoiceCall = 3,
    Shortcuts = 4,
    Sync = 5,
    Updates = 7,
};

}  // namespace app
