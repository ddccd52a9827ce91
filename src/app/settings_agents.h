#pragma once
// What the Agents page shows for one agent tool, chosen from its version and update state.
#include <string>

#include "agents/agents.h"

namespace app {

struct ToolRow {
    enum class Control { None, Spinner, HowToInstall, Update };
    std::string description;
    Control control = Control::None;
    bool operator==(const ToolRow&) const = default;
};

// Both versions known and the latest one newer.
bool tool_newer(const agents::Info& info);
// The description and control of a tool's row, first match wins. `retry_at` is the local time
// ("HH:MM") of the next check, said when the last one could not reach the registry.
ToolRow tool_row(const agents::Info& info, bool check_done, const std::string& retry_at = {});
// The tool's installation page.
std::string install_page(std::size_t tool);

}  // namespace app
