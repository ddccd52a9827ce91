/*
 * Gives a tab its own MCP configuration. config_text builds the JSON that points at the loopback
 * server with a bearer key and a timeout. config_for makes the key, retires the tab's old one,
 * writes the file into a private folder, and only then registers the file and the key with the
 * server.
 */
#include "workers/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include "random_bytes/random_bytes.h"
#include "safe_file/durable_file.h"
#include "subagents/uuid.h"
#include "workers/rpc.h"
#include "workers/server.h"

namespace workers {

namespace {

// The folder holds live keys: it must be ours and closed to everyone else.
bool private_folder(const std::filesystem::path& folder) {
    if (!app::make_dirs(folder, 0700)) return false;
    struct stat st {};
    // lstat does not follow a symlink, so a link in the folder's place fails the directory check.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::string config_text(std::uint16_t port, const std::string& key, std::chrono::milliseconds answer_time) {
    // Example: an answer_time of 120000 ms gives a timeout of 130000.
    constexpr std::chrono::milliseconds kMargin{10'000};
    nlohmann::json doc = {{"mcpServers",
                           {{"quillmesh",
                             {{"headers", {{"Authorization", "Bearer " + key}}},
                              {"timeout", (answer_time + kMargin).count()},
                              {"type", "http"},
                              {"url", "http://127.0.0.1:" + std::to_string(port) + "/mcp"}}}}}};
    return compact(doc);
}

std::optional<std::filesystem::path> config_for(Server& server, std::uint64_t tab,
                                                const std::filesystem::path& folder) {
    // 24 random bytes become a 48-character lower-case hex key.
    auto bytes = app::random_bytes(24);
    if (!bytes) return std::nullopt;
    std::string key = subagents::lower_hex(*bytes);
    server.forget(tab);  // the tab's earlier key dies whatever happens next

    if (!private_folder(folder)) return std::nullopt;
    std::filesystem::path path = folder / ("tab-" + std::to_string(tab) + ".json");
    if (!app::write_durably(path, config_text(server.port(), key, server.answer_time()), 0600)) return std::nullopt;
    server.keep_file(tab, path);
    server.remember(key, tab);
    return path;
}

}  // namespace workers
