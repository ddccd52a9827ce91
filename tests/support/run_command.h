#pragma once
// A shell command line run to its end, for tests that drive outside programs (git, the fakes).
#include <string>

namespace testing_support {

struct CommandResult {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string output;  // standard output, and standard error when the line redirects it
};

CommandResult run_command(const std::string& command_line);

}  // namespace testing_support
