// What the answer watch is told of its folders: the names written in them, or that anything may
// have changed (a folder watched just now, moved away, events dropped), with the real inotify.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "answers/folders.h"
#include "support/temp_home.h"

using answers::FolderChange;
namespace fs = std::filesystem;

TEST(AnswerFolders, TellTheNamesWrittenOrThatAnythingMayHaveChanged) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& a, const fs::path& b)> then;
        FolderChange a, b;
    } cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, {}, {}},
        {"a file written and one made",
         [](const fs::path& a, const fs::path&) {
             std::ofstream(a / "x.jsonl", std::ios::app) << "{}\n";
             std::ofstream(a / "y.jsonl") << "{}\n";
         },
         {.names = {"x.jsonl", "y.jsonl"}}, {}},
        {"one gone, one renamed",
         [](const fs::path& a, const fs::path& b) {
             fs::remove(a / "x.jsonl");
             fs::rename(b / "z.jsonl", b / "w.jsonl");
         },
         {.names = {"x.jsonl"}}, {.names = {"w.jsonl", "z.jsonl"}}},
        {"more names than are worth a look each",
         [](const fs::path& a, const fs::path&) {
             for (std::size_t i = 0; i <= answers::Folders::kMostNames; ++i)
                 std::ofstream(a / (std::to_string(i) + ".jsonl")) << "";
         },
         {.all = true}, {}},
        // Watched again by its path: what is there now was never watched.
        {"the folder moved away and made again",
         [](const fs::path& a, const fs::path&) {
             fs::rename(a, a.string() + ".aside");
             fs::create_directories(a);
         },
         {.all = true}, {}},
        // The kernel's queue of events ran over: any folder may have changed.
        {"events dropped",
         [](const fs::path& a, const fs::path&) {
             // Writes to one file in a row are told once: two files in turn.
             std::ofstream x(a / "x.jsonl"), y(a / "y.jsonl");
             for (int i = 0; i < 20'000; ++i) (i % 2 ? x : y) << "{}" << std::flush;
         },
         {.all = true}, {.all = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        const fs::path a = home.root() / "a", b = home.root() / "b";
        fs::create_directories(a);
        fs::create_directories(b);
        std::ofstream(a / "x.jsonl") << "{}\n";
        std::ofstream(b / "z.jsonl") << "{}\n";
        answers::Folders folders;
        ASSERT_GE(folders.fd(), 0);
        folders.want({a, b});
        ASSERT_TRUE(folders.all_watched());
        const auto first = folders.changed();
        EXPECT_EQ(first.at(a), FolderChange{.all = true}) << "watched just now";
        EXPECT_EQ(first.at(b), FolderChange{.all = true});

        c.then(a, b);
        folders.read_events();
        auto changed = folders.changed();
        EXPECT_EQ(changed[a], c.a);
        EXPECT_EQ(changed[b], c.b);
    }
}
