#pragma once
// Runs one git command in a project folder, the way the changes window needs it: fixed options,
// no prompts, pager, external diff tools or optional locks, a time limit and an output cap.
#include <cstdint>
#include <string>
#include <vector>

namespace diff {

struct GitOptions {
    std::string program = "git";  // looked up on PATH
    std::uint64_t timeout_ms = 20000;
    std::size_t output_cap = 40u << 20;
};

// Success carries git's standard output byte for byte (names in it may be any bytes); a failure
// carries why the run failed, or nothing when git ran and exited unsuccessfully.
struct GitResult {
    bool ok = false;
    std::string out;      // when ok
    std::string error;    // when not ok; empty: git itself failed
    bool no_git = false;  // git isn't installed: nothing by that name to run
};

// The argv of a run: git, the fixed options, then `args`.
std::vector<std::string> git_argv(const std::string& folder, const std::vector<std::string>& args,
                                  const GitOptions& options = {});

// Blocks for the run (at most the time limit): call it from a worker thread.
GitResult git(const std::string& folder, const std::vector<std::string>& args, const GitOptions& options = {});

}  // namespace diff
