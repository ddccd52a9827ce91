// The note in place of a file's lines, for changes that git reports without lines, read from real
// repositories.
#include "diff/file_note.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "diff/collect.h"
#include "diff/git_repo.h"

namespace diff {
namespace {

using diff_testing::GitRepo;

// Each case runs in a fresh repository whose first commit holds keep.txt. That way HEAD exists,
// and the one change made is the only file listed.
TEST(FileNote, SaysWhatHappenedToAFileWithoutLines) {
    struct Case {
        const char* name;
        std::function<void(GitRepo&)> change;
        const char* path;
        char status;
        const char* note;
    };
    // ASSERT_EQ inside the lambda returns only from the lambda, not from the test.
    const auto chmod_to = [](GitRepo& repo, const char* path, mode_t mode) {
        ASSERT_EQ(::chmod((repo.dir() / path).c_str(), mode), 0);
    };
    const Case cases[] = {
        {"untracked empty file", [](GitRepo& r) { r.write("new.txt", ""); }, "new.txt", '?', "A new, empty file."},
        {"added empty file",
         [](GitRepo& r) {
             r.write("new.txt", "");
             r.git("add new.txt");
         },
         "new.txt", 'A', "A new, empty file."},
        {"deleted empty file",
         [](GitRepo& r) {
             r.write("empty.txt", "");
             r.commit_all();
             std::filesystem::remove(r.dir() / "empty.txt");
         },
         "empty.txt", 'D', "An empty file was deleted."},
        {"made executable",
         [&](GitRepo& r) {
             r.write("run.sh", "echo hi\n");
             r.commit_all();
             chmod_to(r, "run.sh", 0755);
         },
         "run.sh", 'M', "Only the file's mode changed, from 100644 to 100755: it can now be run as a program."},
        {"no longer executable",
         [&](GitRepo& r) {
             r.write("run.sh", "echo hi\n");
             chmod_to(r, "run.sh", 0755);
             r.commit_all();
             chmod_to(r, "run.sh", 0644);
         },
         "run.sh", 'M', "Only the file's mode changed, from 100755 to 100644: it can no longer be run as a program."},
        {"renamed and made executable",
         [&](GitRepo& r) {
             r.write("old.sh", "echo hi\n");
             r.commit_all();
             r.git("mv old.sh new.sh");
             chmod_to(r, "new.sh", 0755);
             r.git("add new.sh");
         },
         "new.sh", 'R',
         "Renamed or moved, with no change inside. Its mode changed from 100644 to 100755: it can now be run as a "
         "program."},
        {"untracked link to a device",
         [](GitRepo& r) { std::filesystem::create_symlink("/dev/null", r.dir() / "null"); }, "null", '?',
         "A new file that is not a plain file, or can't be read: there are no lines to show."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitRepo repo;
        repo.write("keep.txt", "x\n");
        repo.commit_all("start");
        c.change(repo);
        const Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
        // Exactly one file must be listed, as keep.txt is unchanged; on a failure the load's
        // message is printed.
        ASSERT_EQ(loaded.files.size(), 1u) << loaded.message.value_or("");
        const FileDiff& file = loaded.files[0];
        EXPECT_EQ(file.path, c.path);
        EXPECT_EQ(file.status, c.status);
        // Every case in the table has no line counts, which is what makes a note needed.
        EXPECT_EQ(file.added + file.removed, 0u);
        EXPECT_EQ(file_note(file), c.note);
    }
}

// An emptied file still has removed lines to show, so file_note gives no note for it.
TEST(FileNote, NoNoteWhenTheLinesShowTheChange) {
    GitRepo repo;
    repo.write("a.txt", "one\ntwo\n");
    repo.commit_all();
    repo.write("a.txt", "");  // emptied: its lines show as removed
    const Loaded loaded = collect(repo.folder(), Mode::Uncommitted);
    ASSERT_EQ(loaded.files.size(), 1u);
    EXPECT_EQ(loaded.files[0].removed, 2u);
    EXPECT_EQ(file_note(loaded.files[0]), std::nullopt);
}

}  // namespace
}  // namespace diff
