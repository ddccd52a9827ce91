#include <algorithm>

#include <nlohmann/json.hpp>

#include "codex/codex.h"
#include "safe_file/safe_file.h"

namespace codex {

namespace {

// The first line is the session's metadata; it carries the tool's instructions and can be long,
// but never this long.
constexpr std::size_t kFirstLineCap = 4 * 1024 * 1024;

}  // namespace

std::optional<SessionMeta> session_meta(const std::filesystem::path& file) {
    auto line = safe_file::read_first_line(file, kFirstLineCap);
    if (!line || line->empty()) return std::nullopt;
    auto json = nlohmann::json::parse(*line, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto payload = json.find("payload");
    if (payload == json.end() || !payload->is_object()) return std::nullopt;
    auto text = [](const nlohmann::json& obj, const char* key) -> const std::string* {
        auto it = obj.find(key);
        return it != obj.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* id = payload->contains("id") ? text(*payload, "id") : text(*payload, "session_id");
    const std::string* cwd = text(*payload, "cwd");
    if (!id || !cwd) return std::nullopt;
    const std::string* ts = payload->contains("timestamp") ? text(*payload, "timestamp") : text(json, "timestamp");
    return SessionMeta{*id, *cwd, ts ? parse_ts(*ts) : 0};
}

std::optional<std::string> find_new_session(std::string_view project_folder, std::uint64_t start_ms,
                                            const std::vector<std::string>& known) {
    auto dir = home();
    if (!dir) return std::nullopt;
    std::optional<SessionMeta> best;
    for (const auto& day : recent_day_dirs(*dir / "sessions", 3)) {
        safe_file::FolderScan scan(day);
        while (auto name = scan.next()) {
            // Old files are passed over on their metadata, before anything is opened.
            auto mtime = scan.regular_mtime_ms();
            if (!mtime || *mtime + 5000 < start_ms) continue;
            auto meta = session_meta(day / *name);
            // The id goes onto a command line later; one that is not safe is not bound at all.
            if (!meta || meta->cwd != project_folder || !safe(meta->id)) continue;
            if (std::find(known.begin(), known.end(), meta->id) != known.end()) continue;
            if (meta->started_ms + 5000 < start_ms) continue;
            if (!best || meta->started_ms < best->started_ms) best = std::move(meta);
        }
    }
    if (!best) return std::nullopt;
    return best->id;
}

}  // namespace codex
