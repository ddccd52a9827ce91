/*
 * Locates the fake agent scripts, reads back what each start recorded under its pid, and runs one
 * through a shell pipeline without a terminal. The recorded argv and environment files hold
 * NUL-separated entries, which split_nul breaks apart.
 */
#include "support/fake_agents.h"

#include <cstdlib>
#include <fstream>

#include "process/shell_quote.h"

#include "support/temp_home.h"

namespace testing_support {

namespace {
std::vector<std::string> split_nul(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Only pieces that end in a NUL are kept, so "a\0b\0" gives {"a","b"} while "a\0b" gives only
    // {"a"}.
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    return parts;
}
}  // namespace

std::filesystem::path fake_agent(const std::string& tool) { return std::filesystem::path(QUILLMESH_FIXTURES) / tool; }

std::vector<FakeRun> fake_runs(const std::filesystem::path& record_dir, const std::string& tool) {
    std::vector<FakeRun> runs;
    std::ifstream list(record_dir / (tool + ".runs"));
    // One pid per line in start order; each names a file prefix, so pid 42 of claude is read from
    // claude-42.argv, claude-42.env and the rest.
    for (std::string pid; std::getline(list, pid);) {
        const auto base = record_dir / (tool + "-" + pid);
        FakeRun run;
        run.pid = std::atoi(pid.c_str());
        run.argv = split_nul(read_file(base.string() + ".argv"));
        for (const auto& entry : split_nul(read_file(base.string() + ".env"))) {
            auto eq = entry.find('=');
            // Splits at the first '=' so values may contain more; entries without one are skipped,
            // and a repeated name keeps its last value.
            if (eq != std::string::npos) run.env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        run.cwd = read_file(base.string() + ".cwd");
        run.input = read_file(base.string() + ".input");
        run.size = read_file(base.string() + ".size");
        if (!run.size.empty() && run.size.back() == '\n') run.size.pop_back();
        runs.push_back(std::move(run));
    }
    return runs;
}

CommandResult run_fake(const std::string& tool, const std::filesystem::path& cwd, const std::vector<std::string>& args,
                       const std::string& input, const std::map<std::string, std::string>& env) {
    // Every piece is shell-quoted; printf %s adds no line feed to the input, and env sets the
    // extra variables for the agent alone.
    std::string command =
        "cd " + app::shell_quote(cwd.string()) + " && printf %s " + app::shell_quote(input) + " | env";
    for (const auto& [key, value] : env) command += " " + app::shell_quote(key + "=" + value);
    command += " " + app::shell_quote(fake_agent(tool).string());
    for (const auto& arg : args) command += " " + app::shell_quote(arg);
    return run_command(command + " 2>&1");
}

}  // namespace testing_support
