#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "platform/window_geometry.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

// Every write past the first `bytes` of a file fails as on a full disk (EFBIG instead of ENOSPC),
// for the whole test process while it lasts.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old_action_);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        sigaction(SIGXFSZ, &old_action_, nullptr);
    }

private:
    rlimit old_{};
    struct sigaction old_action_ {};
};

}  // namespace

TEST(WindowGeometry, RoundTripsAndRejectsUnusableFiles) {
    TempHome home;
    auto path = (home.data() / "window").string();
    EXPECT_FALSE(platform::load_geometry(path));
    platform::store_geometry(path, {10, -20, 1200, 800});
    auto g = platform::load_geometry(path);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->y, -20);
    EXPECT_EQ(g->width, 1200);
    EXPECT_EQ(g->height, 800);
    for (const char* bad : {"", "1 2 3", "0 0 5 5", "0 0 1200 800 9", "a b c d", "0 0 99999999 800"}) {
        write_file(path, bad);
        EXPECT_FALSE(platform::load_geometry(path)) << bad;
    }
}

// The data folder's files are the user's alone; a write that fails (a full disk) keeps the last
// geometry and leaves no temporary file behind.
TEST(WindowGeometry, IsPrivateAndAFailedWriteLeavesTheLastOneAndNothingElse) {
    TempHome home;
    const fs::path path = home.data() / "window";
    platform::store_geometry(path.string(), {10, 20, 1200, 800});
    EXPECT_EQ(static_cast<int>(fs::status(path).permissions()), 0600);
    {
        FileSizeLimit full(0);
        platform::store_geometry(path.string(), {30, 40, 900, 700});
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.data())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"window"});
    auto g = platform::load_geometry(path.string());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->width, 1200);
}
