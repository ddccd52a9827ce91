#pragma once
// What the take-updates and get-from-GitHub dialogs say, worked out apart from drawing them.
#include <cstdint>
#include <string>
#include <vector>

#include "cloud_sync/mac_setup.h"

namespace app {

enum class Tone { Title, Secondary, Warning, Faint };

struct DialogLine {
    std::string text;
    Tone tone = Tone::Secondary;
    float space_before = 0;  // points of space above the line
    bool operator==(const DialogLine&) const = default;
};

// The take-updates dialog ("pull-ask"); `name` is already in display order.
std::vector<DialogLine> pull_ask_lines(const std::string& name, std::uint32_t behind, std::uint32_t changed,
                                       bool agent_working);

// The get-from-GitHub dialog ("get-ask"); `name` in display order, `folder_shown` with the home
// folder as "~".
std::vector<DialogLine> get_ask_lines(const std::string& name, const cloud_sync::SharedProject& entry,
                                      const std::string& folder_shown);

// The name a finished run is announced under: the project with that folder, else the copy in
// progress into it, else the folder itself.
struct Project;
std::string run_display_name(const std::vector<Project>& projects,
                             const std::vector<cloud_sync::SharedProject>& copying, const std::string& folder);

}  // namespace app
