// Every test program ends as the program does: what a dropped terminal or a stopped child still
// has in its hang-up grace is killed before the program exits. The reaper's thread, which would
// do it later, ends with the program, and a tab's job that shrugs off the hang-up would be left
// running.
#include <gtest/gtest.h>

#include "process/reaper.h"

namespace {

struct FinishStops : ::testing::Environment {
    void TearDown() override { process::finish_stops(); }
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new FinishStops);

}  // namespace
