#include "workers/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "app/random_bytes.h"
#include "workers/server.h"

namespace workers {

std::optional<std::filesystem::path> config_for(Server& server, std::uint64_t tab,
                                                const std::filesystem::path& folder) {
    auto bytes = app::random_bytes(24);
    if (!bytes) return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string key;
    for (std::uint8_t b : *bytes) {
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::nullopt;

    nlohmann::json doc = {{"mcpServers",
                           {{"quillmesh",
                             {{"type", "http"},
                              {"url", "http://127.0.0.1:" + std::to_string(server.port()) + "/mcp"},
                              {"headers", {{"Authorization", "Bearer " + key}}}}}}}};
    std::string text = doc.dump();
    std::filesystem::path path = folder / ("tab-" + std::to_string(tab) + ".json");
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    bool ok = ::fchmod(fd, 0600) == 0;  // an old file may have had wider bits
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    ok = (::close(fd) == 0) && ok;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return std::nullopt;
    }
    server.forget(tab);
    server.remember(key, tab);
    return path;
}

}  // namespace workers
