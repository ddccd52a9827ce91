// The second way to update a tool: through the package manager that installed the copy the tabs
// run, found from the real path of `command -v`.
#include <filesystem>

#include "agents/tools.h"
#include "process/shell_quote.h"
#include "update/version.h"
#include "utf8_text/utf8_text.h"

namespace agents {

bool wants_fallback(const std::optional<std::string>& old_version, const std::optional<std::string>& new_version,
                    const std::optional<std::string>& latest) {
    if (new_version && latest) return update::newer(*latest, *new_version);
    if (new_version) return new_version == old_version;
    return !old_version;
}

std::optional<std::string> fallback_command(std::size_t tool, std::string_view command_v_output) {
    if (tool >= kTools.size()) return std::nullopt;
    std::string_view rest = command_v_output;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = utf8_text::trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.starts_with("/")) continue;

        std::error_code ec;
        std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(std::string(line)), ec);
        if (ec) return std::nullopt;
        const std::string path = real.string();
        const Tool& t = kTools[tool];
        if (std::size_t at = path.find("/lib/node_modules/"); at != std::string::npos)
            // The prefix is a path on disk: quoted whole, whatever it holds.
            return "npm install -g --prefix " + app::shell_quote(path.substr(0, at)) + " " +
                   std::string(t.npm_package) + "@latest";
        if (path.find("/Caskroom/") != std::string::npos || path.find("/Cellar/") != std::string::npos)
            return "brew upgrade " + std::string(t.brew_name);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace agents
