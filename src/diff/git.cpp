#include "diff/git.h"

#include "platform/wording.h"
#include "process/runner.h"

namespace diff {

std::vector<std::string> git_argv(const std::string& folder, const std::vector<std::string>& args,
                                  const GitOptions& options) {
    std::vector<std::string> argv{options.program, "-C", folder, "-c", "core.quotePath=false", "-c",
                                  "diff.noprefix=false",
                                  // A repository's config must not get a program of its choosing
                                  // run just because its changes are looked at.
                                  "-c", "core.fsmonitor=false"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

GitResult git(const std::string& folder, const std::vector<std::string>& args, const GitOptions& options) {
    process::Command command(git_argv(folder, args, options));
    command.env.set("GIT_TERMINAL_PROMPT", "0")
        .set("GIT_OPTIONAL_LOCKS", "0")
        .set("GIT_PAGER", "cat")
        .unset("GIT_EXTERNAL_DIFF");
    // Variables inherited from a git hook or a shell would point git at another repository.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR", "GIT_OBJECT_DIRECTORY",
                             "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_NAMESPACE"})
        command.env.unset(name);
    command.timeout_ms = options.timeout_ms;
    // One byte past the cap tells "too large"; a runaway is stopped there rather than read on.
    command.output_cap = options.output_cap + 1;
    command.kill_past_cap = true;

    process::Result run = process::run(command);
    GitResult result;
    if (run.start_error) {
        result.error = "git is not installed on this " + std::string(platform::kMachineWord) + ".";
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
