#pragma once
// Names of desktop things that the window's texts mention, as this desktop calls them.
#include <string_view>

namespace platform {

inline constexpr std::string_view kFileManagerName = "File Manager";
// Where a minimized window waits.
inline constexpr std::string_view kDockName = "taskbar";
// A machine of the user's, as in "this computer".
inline constexpr std::string_view kMachineWord = "computer";
inline constexpr std::string_view kOtherMachinesHeading = "ON YOUR OTHER COMPUTER";
// What carries the records between the user's machines, as in "taken ... through the synced folder".
inline constexpr std::string_view kSyncPlace = "the synced folder";
// Marks the desktop's own sounds in a list of sounds: "Glass (system)".
inline constexpr std::string_view kSystemSoundTag = "system";
// The settings row of the desktop's notifications.
inline constexpr std::string_view kNotificationRowLabel = "Desktop notification";

// Where secrets are kept, as in "your computer's keyring".
inline constexpr std::string_view kKeyringName = "keyring";

}  // namespace platform
