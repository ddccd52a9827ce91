#pragma once
// The Claude agent's session files: one JSON-lines file per session id, in a folder per project
// folder under ~/.claude/projects. The program only reads them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace context {

// The sessions folder of a project folder: ~/.claude/projects/<path with every character that is
// not an ASCII letter or digit turned into one "-">. None without a home folder. Need not exist.
std::optional<std::filesystem::path> sessions_dir(std::string_view project_folder);

// A session id the program will use or put on a command line: ASCII letters, digits and "-",
// not starting with "-" (so no agent ever reads it as an option).
bool session_safe(std::string_view id);

// The conversation as "USER: …" and "ASSISTANT: …" blocks joined by an empty line, at most the
// last 50,000 characters behind a truncation line; none when nothing can be read.
std::optional<std::string> transcript(std::string_view project_folder, std::string_view session_id);

// The agent's last answer, or none.
std::optional<std::string> last_reply(std::string_view project_folder, std::string_view session_id);

// The newest session file of the project not among `known` and written at or after
// start_ms - 2,000; none when there is none. Reads metadata only.
std::optional<std::string> find_new_session(std::string_view project_folder, std::uint64_t start_ms,
                                            const std::vector<std::string>& known);

// The text with the home folder written as "~" wherever it stands as a whole path part.
std::string without_home(std::string_view text);

}  // namespace context
