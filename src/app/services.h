#pragma once
// What the main struct uses of the world beyond its own state: the clock, the random source, the
// workers server and the agents' session folders. The program passes the real ones; tests pass
// their own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/agents.h"
#include "clock/clock.h"
#include "gui/texture.h"
#include "update/updater.h"

namespace workers {
class Server;
}

namespace app {

struct Services {
    // Must outlive the main struct.
    const Clock* clock = &system_clock();
    // Starts the workers server; none when it cannot.
    std::function<std::unique_ptr<workers::Server>()> start_workers;
    // A fresh version-4 UUID; none when the random source fails.
    std::function<std::optional<std::string>()> new_uuid;
    // The Claude sessions folder of a project folder; none when it cannot be known.
    std::function<std::optional<std::filesystem::path>(const std::string& project_folder)> sessions_dir;

    // Posts a desktop notification (title, body, tab id); unset: the desktop's notifier.
    std::function<void(const std::string&, const std::string&, std::uint64_t)> notify;
    // Plays a named sound; unset: the chimes and system sounds of the data folder.
    std::function<void(const std::string&)> play_sound;

    // Tab ids of the desktop notifications clicked since the last call; unset: the desktop's.
    std::function<std::vector<std::uint64_t>()> take_clicks;

    // Makes textures on the UI thread (project icons); the system's is OpenGL.
    gui::TextureMaker make_texture;
    // Where the agent tools' versions are checked; none: no checks.
    std::optional<agents::Config> agent_tools;
    // Whether project folders are checked against GitHub on a thread of their own.
    bool git_checker = true;
    // Where updates come from and which application folder they replace; its notes folder is set
    // at start. None: the configured ones, and no check starts by itself.
    std::optional<update::Config> updates;

    static Services system();
};

}  // namespace app
