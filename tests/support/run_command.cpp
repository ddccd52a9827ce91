/*
 * Runs a line through the shell with popen and collects only its standard output.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

CommandResult run_command(const std::string& command_line) {
    CommandResult result;
    FILE* pipe = popen(command_line.c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) result.output.append(buf, n);
    int status = pclose(pipe);
    // A failed popen also leaves exit_code at -1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testing_support
