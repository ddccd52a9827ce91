#include "diff/git.h"

#include "platform/wording.h"
#include "process/git_environment.h"
#include "process/runner.h"

namespace diff {

std::vector<std::string> git_argv(const std::string& folder, const std::vector<std::string>& args,
                                  const GitOptions& options) {
    std::vector<std::string> argv{options.program,      "-C", folder, "-c", "core.quotePath=false", "-c",
                                  "diff.noprefix=false"};
    for (std::string& option : process::git_safe_options()) argv.push_back(std::move(option));
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

GitResult git(const std::string& folder, const std::vector<std::string>& args, const GitOptions& options) {
    process::Command command(git_argv(folder, args, options));
    process::use_git_environment(command.env);
    command.env.set("GIT_OPTIONAL_LOCKS", "0").set("GIT_PAGER", "cat").unset("GIT_EXTERNAL_DIFF");
    command.timeout_ms = options.timeout_ms;
    // One byte past the cap tells "too large"; a runaway is stopped there rather than read on.
    command.output_cap = options.output_cap + 1;
    command.kill_past_cap = true;

    process::Result run = process::run(command);
    GitResult result;
    if (run.start_error && run.start_error->missing()) {
        result.error = "git is not installed on this " + std::string(platform::kMachineWord) + ".";
        result.no_git = true;
    } else if (run.start_error) {
        result.error = run.start_error->text + ".";  // names git, and why it can't be run
    } else if (run.timed_out) {
        result.error = "Reading the changes took too long.";
    } else if (run.truncated) {
        result.error = "These changes are too large to show here.";  // stopped at the cap
    } else if (run.exit_code != 0) {
        // git failed; what it printed doesn't matter.
    } else if (run.out.size() > options.output_cap) {
        result.error = "These changes are too large to show here.";
    } else {
        result.ok = true;
        result.out = std::move(run.out);
    }
    return result;
}

}  // namespace diff
