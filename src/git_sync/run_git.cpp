// The two ways git sync runs git: short questions in a folder, and clone or pull.
#include "git_sync/git_sync.h"
#include "process/git_environment.h"
#include "process/runner.h"
#include "utf8_text/utf8_text.h"

namespace git_sync {

namespace {

// A run that needs credentials fails instead of waiting for someone to type them.
process::Command git_command(std::vector<std::string> args, std::chrono::seconds limit, const char* ssh_timeout) {
    std::vector<std::string> argv{"git"};
    for (std::string& option : process::git_safe_options()) argv.push_back(std::move(option));
    argv.insert(argv.end(), args.begin(), args.end());
    process::Command command(std::move(argv));
    process::use_git_environment(command.env);
    command.env.set("GIT_SSH_COMMAND", std::string("ssh -o BatchMode=yes -o ConnectTimeout=") + ssh_timeout)
        .set("GCM_INTERACTIVE", "never");
    command.timeout_ms = std::uint64_t(limit.count()) * 1000;
    command.new_session = true;
    return command;
}

}  // namespace

std::optional<std::string> git(const std::string& folder, const std::vector<std::string>& args,
                               std::chrono::seconds limit) {
    std::vector<std::string> all{"-C", folder};
    all.insert(all.end(), args.begin(), args.end());
    process::Command command = git_command(std::move(all), limit, "10");
    command.output_cap = 4u << 20;
    command.kill_past_cap = true;
    process::Result r = process::run(command);
    if (!r.ok() || r.truncated) return std::nullopt;
    if (utf8_text::to_valid(r.out) != r.out) return std::string();  // not UTF-8: read as empty
    return std::move(r.out);
}

std::pair<bool, std::string> git_long(const std::vector<std::string>& args, std::chrono::seconds limit) {
    process::Command command = git_command(args, limit, "15");
    command.output_cap = 1u << 20;
    process::Result r = process::run(command);
    if (r.start_error) return {false, r.start_error->missing() ? "git is not installed" : r.start_error->text};
    if (r.timed_out) return {false, "timed out"};
    return {r.exit_code == 0, utf8_text::to_valid(r.err)};
}

}  // namespace git_sync
