#pragma once
// A terminal playing a recording of tests/fixtures/recordings through replay_agent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "term/terminal.h"

namespace testing_support {

// `speed` times faster; `name` is the process name the terminal sees in front (empty: the
// replayer's own).
std::unique_ptr<term::Terminal> spawn_replay(const std::string& recording, const std::string& cwd, int speed = 1,
                                             const std::string& name = "");

// Where the recording takes a size, gives the terminal that size so the play goes on; `at_size`
// is told the recorded time of each.
void follow_sizes(term::Terminal& terminal, const std::string& recording,
                  const std::function<void(std::uint64_t)>& at_size = {});

}  // namespace testing_support
