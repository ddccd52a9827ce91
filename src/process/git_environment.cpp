/*
 * Sets GIT_TERMINAL_PROMPT to 0 and records unsets of seven repository-locating variables on the
 * caller's Environment; they take effect when it is built.
 */
#include "process/git_environment.h"

namespace process {

void use_git_environment(Environment& env) {
    env.set("GIT_TERMINAL_PROMPT", "0");
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR", "GIT_OBJECT_DIRECTORY",
                             "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_NAMESPACE"})
        env.unset(name);
}

std::vector<std::string> git_safe_options() { return {"-c", "core.fsmonitor=false"}; }

}  // namespace process
