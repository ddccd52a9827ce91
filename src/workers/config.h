#pragma once
// The MCP configuration file handed to a Claude tab: how to reach the workers server, with an
// access key of that tab's own.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace workers {

class Server;

// The file's compact text for a server port and key. The agent is told to wait for a tool's
// answer a little longer than the server waits for it (`answer_time`): a call left to the person
// is then answered, or withdrawn, by the server, never given up by the agent (which would try
// it again on its own).
std::string config_text(std::uint16_t port, const std::string& key, std::chrono::milliseconds answer_time);

// Makes a fresh key for the tab (withdrawing its old ones), writes `folder`/tab-<id>.json readable
// by its owner only, and returns the path; none when the random source, the folder or the file
// fails. The folder is made 0700 and the file is 0600 before the key is written, so the key is
// never readable by anyone else; the new key is registered once its file is in place.
std::optional<std::filesystem::path> config_for(Server& server, std::uint64_t tab, const std::filesystem::path& folder);

}  // namespace workers
