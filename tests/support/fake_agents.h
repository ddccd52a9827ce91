#pragma once
// The fake `claude` and `codex` of tests/fixtures and what they recorded. Their knobs are
// described at the top of each script.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace testing_support {

// Absolute path of a fake agent ("claude" or "codex").
std::filesystem::path fake_agent(const std::string& tool);

// One start of a fake agent, as it recorded itself.
struct FakeRun {
    int pid = 0;
    std::vector<std::string> argv;  // without the program
    std::map<std::string, std::string> env;
    std::string cwd;
    std::string input;  // the lines it was sent, each ending in a line feed
    std::string size;   // "rows cols" of its terminal as it started; empty without one
};

// The runs of `tool` recorded under record_dir (FAKE_AGENT_RECORD, by default
// $HOME/.fake-agents), in start order.
std::vector<FakeRun> fake_runs(const std::filesystem::path& record_dir, const std::string& tool);

// Runs a fake agent without a terminal: in `cwd`, with `env` added to the test's environment,
// `input` on its standard input (the end of input ends the agent). Returns its exit code and
// what it printed.
CommandResult run_fake(const std::string& tool, const std::filesystem::path& cwd, const std::vector<std::string>& args,
                       const std::string& input = "", const std::map<std::string, std::string>& env = {});

}  // namespace testing_support
