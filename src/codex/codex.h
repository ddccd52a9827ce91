#pragma once
// The Codex agent's files: session files in dated folders under its home (it picks the session
// id itself), and the cache of the models it knows. The program only reads them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codex {

// CODEX_HOME when set and not empty, else ~/.codex; none when neither is known.
std::optional<std::filesystem::path> home();

// An id or model name fit for the command line: ASCII letters, digits and "-._", not starting
// with "-" (so codex never reads it as an option).
bool safe(std::string_view text);

// Up to `limit` day folders (sessions/<year>/<month>/<day>), newest first by name.
std::vector<std::filesystem::path> recent_day_dirs(const std::filesystem::path& sessions, std::size_t limit);

// The session file "…-<id>.jsonl" in the newest 400 day folders; none when there is none.
std::optional<std::filesystem::path> session_file(std::string_view id);
// Whether there is one.
bool session_exists(std::string_view id);

// What a session file's first line says of it: its id, the folder it runs in, when it started
// (ms since the epoch, 0 when unreadable). None when the line is not there whole or lacks them.
struct SessionMeta {
    std::string id;
    std::string cwd;
    std::uint64_t started_ms = 0;
};
std::optional<SessionMeta> session_meta(const std::filesystem::path& file);

// The session the project's new Codex process created: of the session files in the newest 3 day
// folders whose first line names `project_folder` as cwd, whose id is not known and which started
// no earlier than start_ms - 5,000, the earliest. None when there is none.
std::optional<std::string> find_new_session(std::string_view project_folder, std::uint64_t start_ms,
                                            const std::vector<std::string>& known);

// "YYYY-MM-DDTHH:MM:SS[.fff…]…" read by position as UTC, in ms since the epoch; 0 when unreadable.
std::uint64_t parse_ts(std::string_view text);

struct Model {
    std::string slug;
    std::string name;
    bool operator==(const Model&) const = default;
};

// The models of models_cache.json in file order, without hidden ones; empty when unreadable.
std::vector<Model> models();
// The same, read once per run: the first call's answer stays.
const std::vector<Model>& models_once();

}  // namespace codex
