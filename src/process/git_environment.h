#pragma once
// What every git run of this program shares: git never asks on a terminal, never works on a
// repository other than the one named on its command line, and never starts a program that a
// repository's own config names just because we looked at it.
#include <string>
#include <vector>

#include "process/environment.h"

namespace process {

// No prompts; GIT_DIR and its friends inherited from a hook or a shell removed.
void use_git_environment(Environment& env);

// Options that go right after "git": the file-system monitor off.
std::vector<std::string> git_safe_options();

}  // namespace process
