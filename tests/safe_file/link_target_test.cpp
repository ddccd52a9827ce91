// Where a write through a symbolic link lands: followed by the link's own rules, dangling or not.
#include "safe_file/link_target.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Each case builds one layout under data and dotfiles, then link_target(state) must name the file
// a replacing write should target: the path itself when nothing or a plain file is there,
// otherwise the end of the link chain.
TEST(LinkTarget, FollowsTheChainToTheFileAWriteMustReplace) {
    testing_support::TempHome home;
    const fs::path data = home.root() / "data", dot = home.root() / "dotfiles";
    const fs::path state = data / "state.json";
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::path expected;
    } cases[] = {
        {"a plain file", [&] { testing_support::write_file(state, "{}"); }, state},
        {"nothing there", [] {}, state},
        {"a relative link",
         [&] {
             // The relative target is resolved from the link's own folder, data, so ../dotfiles
             // reaches the sibling folder.
             testing_support::write_file(dot / "state.json", "{}");
             fs::create_symlink("../dotfiles/state.json", state);
         },
         dot / "state.json"},
        {"an absolute link",
         [&] {
             testing_support::write_file(dot / "state.json", "{}");
             fs::create_symlink(dot / "state.json", state);
         },
         dot / "state.json"},
        {"a link to a link in another folder",
         [&] {
             // The second link's relative target is resolved from dotfiles, where that link lives,
             // not from data where the first one is.
             testing_support::write_file(dot / "quillmesh" / "state.json", "{}");
             fs::create_symlink("quillmesh/state.json", dot / "current.json");
             fs::create_symlink("../dotfiles/current.json", state);
         },
         dot / "quillmesh" / "state.json"},
        {"a dangling link: the file it names is the one to make",
         [&] { fs::create_symlink(dot / "not-yet.json", state); }, dot / "not-yet.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are wiped and remade for every case, so files and links left by an earlier
        // case cannot change the result.
        fs::remove_all(data);
        fs::remove_all(dot);
        fs::create_directories(data);
        fs::create_directories(dot);
        c.make();
        auto got = safe_file::link_target(state);
        // The result holds a path on success and an errno value otherwise.
        ASSERT_TRUE(std::holds_alternative<fs::path>(got));
        // Both sides go through weakly_canonical, which also accepts paths that do not exist yet,
        // as in the nothing-there and dangling cases.
        EXPECT_EQ(fs::weakly_canonical(std::get<fs::path>(got)), fs::weakly_canonical(c.expected));
    }
}

// Two links naming each other never reach a file, so the call returns ELOOP instead of a path.
TEST(LinkTarget, ALoopIsRefused) {
    testing_support::TempHome home;
    fs::create_symlink("b.json", home.root() / "a.json");
    fs::create_symlink("a.json", home.root() / "b.json");
    auto got = safe_file::link_target(home.root() / "a.json");
    ASSERT_TRUE(std::holds_alternative<int>(got));
    EXPECT_EQ(std::get<int>(got), ELOOP);
}

}  // namespace
