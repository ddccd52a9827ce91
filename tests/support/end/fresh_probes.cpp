// Every test starts as the program does, with probes allowed: a test that quits the program
// (on_exit ends the probes for good) leaves the ones after it in the same process unharmed.
#include <gtest/gtest.h>

#include "process/runner.h"

namespace {

struct FreshProbes : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { process::reopen_probes(); }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProbes);
    return true;
}();

}  // namespace
