#pragma once
// The MCP configuration file handed to a Claude tab: how to reach the workers server, with an
// access key of that tab's own.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace workers {

class Server;

// Makes a fresh key for the tab (replacing its old ones), writes `folder`/tab-<id>.json readable
// by its owner only, and returns the path; none when the random source, the folder or the file
// fails. The file is created 0600 before the key is written, so the key is never world-readable.
std::optional<std::filesystem::path> config_for(Server& server, std::uint64_t tab, const std::filesystem::path& folder);

}  // namespace workers
