// Every saved fuzzing input (the seeds and each input that once crashed a harness) runs through
// its harness's function again: a crash or a sanitizer report fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "targets.h"

namespace {

namespace fs = std::filesystem;

class FuzzCorpus : public testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzCorpus, EveryInputRunsThrough) {
    const fuzz::Target& target = GetParam();
    fs::path dir = fs::path(QUILLMESH_SOURCE_DIR) / "fuzz" / "corpus" / target.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        SCOPED_TRACE(entry.path().filename().string());
        target.run(data.str());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no inputs in " << dir;
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzCorpus, testing::ValuesIn(fuzz::kTargets),
                         [](const testing::TestParamInfo<fuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace
