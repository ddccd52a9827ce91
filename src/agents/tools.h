#pragma once
// The agent tools as installed on this machine: running a command in the user's login shell,
// reading a tool's version, and the pieces of an update (the npm or Homebrew fallback and the
// message that ends it).
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace agents {

struct Tool {
    std::string_view name;         // as messages name it
    std::string_view blank;        // the program run when its command setting is blank
    std::string_view npm_package;  // on the npm registry
    std::string_view brew_name;    // Homebrew's formula or cask
};

inline constexpr std::array<Tool, 2> kTools{{
    {"Claude Code", "claude", "@anthropic-ai/claude-code", "claude-code"},
    {"Codex", "codex", "@openai/codex", "codex"},
}};

struct UpdateState {
    enum class Kind { Idle, Updating, Done, Failed };
    Kind kind = Kind::Idle;
    std::string message;  // for Done and Failed
    bool operator==(const UpdateState&) const = default;
};

struct ShellResult {
    bool ok = false;
    std::string output;  // standard output, a line feed, standard error
    bool operator==(const ShellResult&) const = default;
};

// The first white-space-separated word of the command; "claude" when it has none.
std::string program(std::string_view command);

// What becomes of a shell run when the program quits while it runs.
enum class AtQuit {
    Stop,    // a probe: killed, with everything it started
    Finish,  // an update: left to finish, so that it leaves no half-installed tool
};

// Runs the command through the user's login shell ($SHELL -l -i -c, else /bin/sh), with CI=1
// and NO_COLOR=1, nothing on its input, in a session of its own. Past the limit the shell and
// everything it started are killed; when it ends, what it left running is killed too.
// Blocks: never call it on the UI thread.
ShellResult shell(std::string_view command, std::chrono::milliseconds limit, AtQuit at_quit = AtQuit::Stop);

// The first run of digits and dots that is at least three numbers joined by single dots.
std::optional<std::string> version_in(std::string_view output);

// The installed version of the program the command starts ("{program} --version").
std::optional<std::string> version_of(std::string_view command,
                                      std::chrono::milliseconds limit = std::chrono::seconds(20));

// Whether the update is worth a second try through the package manager, given the versions
// before and after the tool's own update command and the latest published one.
bool wants_fallback(const std::optional<std::string>& old_version, const std::optional<std::string>& new_version,
                    const std::optional<std::string>& latest);

// The package manager's update command for the copy that `command -v` printed: npm's when it
// lives under a lib/node_modules folder, Homebrew's under a Cellar or Caskroom; none otherwise.
std::optional<std::string> fallback_command(std::size_t tool, std::string_view command_v_output);

// The message of an update that failed, chosen from what its last run printed.
std::string failure_message(std::string_view output);

// How an update ended: the versions before and after, the latest known now, and the last run.
UpdateState final_state(std::size_t tool, std::string_view program_name, const std::optional<std::string>& old_version,
                        const std::optional<std::string>& new_version, const std::optional<std::string>& latest,
                        const ShellResult& last);

}  // namespace agents
