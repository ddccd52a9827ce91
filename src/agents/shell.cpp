// Commands of the agent tools run as the user would type them: through their login shell, so
// that the PATH and version managers set up there apply.
#include <cstdlib>

#include "agents/tools.h"
#include "process/runner.h"
#include "utf8_text/utf8_text.h"

namespace agents {

namespace {

std::string login_shell() {
    const char* value = std::getenv("SHELL");
    if (!value || !*value) return "/bin/sh";
    std::string shell(value);
    if (utf8_text::to_valid(shell) != shell) return "/bin/sh";
    return shell;
}

// A stream whose bytes are not UTF-8 counts as empty.
std::string text_of(const std::string& bytes) { return utf8_text::to_valid(bytes) == bytes ? bytes : std::string(); }

// Output of a tool is a few screens at most; an endless stream is not kept.
constexpr std::size_t kOutputCap = 1u << 20;

}  // namespace

std::string program(std::string_view command) {
    auto words = utf8_text::split_white_space(command);
    if (words.empty()) return "claude";
    return std::string(words.front());
}

ShellResult shell(std::string_view command, std::chrono::milliseconds limit, AtQuit at_quit) {
    process::Command c({login_shell(), "-l", "-i", "-c", std::string(command)});
    c.env.set("CI", "1").set("NO_COLOR", "1");
    c.timeout_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(limit.count(), 0));
    c.output_cap = kOutputCap;
    c.new_session = true;
    // A login shell's profile may start background jobs; they must not pile up, one set per run.
    c.kill_leftovers = true;
    c.ends_at_quit = at_quit == AtQuit::Stop;
    process::Result r = process::run(c);
    if (r.start_error) return {false, "Could not start the shell."};
    if (r.timed_out) return {false, "It took too long and was stopped."};
    return {r.exit_code == 0, text_of(r.out) + "\n" + text_of(r.err)};
}

}  // namespace agents
