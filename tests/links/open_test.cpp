/*
 * Tests open_command, which turns a link and an editor setting into the argument list for a child
 * process, along with editor_label and installed. The fixture puts only an empty bin folder on
 * PATH, so an editor counts as installed only after install() writes an executable script under
 * its command name. TearDown puts the saved PATH back. The test file's name holds a space and a
 * '#', so the escaping inside editor addresses can be checked.
 */
#include "links/open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/temp_home.h"

namespace links {
namespace {

using testing_support::TempHome;
using testing_support::write_file;
using Argv = std::vector<std::string>;

// PATH holds only a folder of fake editor commands.
class OpenLinks : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("PATH");
        saved_path_ = old ? old : "";
        bin_ = home.root() / "bin";
        std::filesystem::create_directories(bin_);
        setenv("PATH", bin_.c_str(), 1);
        file_ = write_file(home.root() / "my project/a #1.cpp", "x\n");
        folder_ = home.root() / "my project";
    }
    void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }
    // Only the name on PATH and the execute bits of mode 0755 matter; the script itself does
    // nothing.
    void install(const std::string& command) {
        auto path = write_file(bin_ / command, "#!/bin/sh\n");
        chmod(path.c_str(), 0755);
    }
    TempHome home;
    std::filesystem::path bin_, file_, folder_;
    std::string saved_path_;
};

TEST_F(OpenLinks, WebAddressesGoToTheBrowserOnly) {
    // A web address goes to xdg-open whatever the editor setting. The javascript: and file:
    // addresses give an empty list, so nothing is started.
    EXPECT_EQ(open_command(Url{"https://x.io/a"}, "vscode"), (Argv{"xdg-open", "https://x.io/a"}));
    EXPECT_EQ(open_command(Url{"javascript:alert(1)"}, "auto"), Argv{});
    EXPECT_EQ(open_command(Url{"file:///etc/passwd"}, "auto"), Argv{});
}

TEST_F(OpenLinks, EditorsByTheirCommands) {
    std::string f = file_.string(), d = folder_.string();
    install("code");
    install("zed");
    // With code, -g carries path:line:col; without a line, the bare path is passed.
    EXPECT_EQ(open_command(File{file_, 42, 7}, "vscode"), (Argv{"code", "-g", f + ":42:7"}));
    EXPECT_EQ(open_command(File{file_, 42, std::nullopt}, "vscode"), (Argv{"code", "-g", f + ":42"}));
    EXPECT_EQ(open_command(File{file_, std::nullopt, std::nullopt}, "vscode"), (Argv{"code", f}));
    // A folder drops the line.
    EXPECT_EQ(open_command(File{folder_, 3, std::nullopt}, "vscode"), (Argv{"code", d}));
    // zed takes the position appended to the path, with no flag.
    EXPECT_EQ(open_command(File{file_, 5, 2}, "zed"), (Argv{"zed", f + ":5:2"}));
    // The default app, and any name that is not known, get the bare path through xdg-open, and the
    // position is dropped.
    EXPECT_EQ(open_command(File{file_, 5, 2}, "default"), (Argv{"xdg-open", f}));
    EXPECT_EQ(open_command(File{file_, 5, 2}, "something else"), (Argv{"xdg-open", f}));
}

TEST_F(OpenLinks, AnEditorWithoutItsCommandOpensItsAddressOrTheDefault) {
    EXPECT_EQ(open_command(File{file_, 42, std::nullopt}, "cursor"),
              (Argv{"xdg-open", "cursor://file" + home.root().string() + "/my%20project/a%20%231.cpp:42"}));
    EXPECT_EQ(open_command(File{file_, 42, std::nullopt}, "sublime"), (Argv{"xdg-open", file_.string()}));
}

// A child gets a path's bytes as they are; an address carries the bytes that are not UTF-8
// escaped, so that the editor decodes the same name.
TEST_F(OpenLinks, ANameThatIsNotUtf8KeepsItsBytes) {
    const std::string odd = home.root().string() + "/bad\xff caf\xc3\xa9.txt";
    install("code");
    // Passed as an argument, the path keeps its bytes unchanged.
    EXPECT_EQ(open_command(File{odd, std::nullopt, std::nullopt}, "vscode"), (Argv{"code", odd}));
    EXPECT_EQ(open_command(File{odd, 3, std::nullopt}, "default"), (Argv{"xdg-open", odd}));
    // Only the byte 0xFF and the space are escaped; the valid two-byte sequence stays as it is.
    EXPECT_EQ(open_command(File{odd, 3, std::nullopt}, "cursor"),
              (Argv{"xdg-open", "cursor://file" + home.root().string() + "/bad%FF%20caf\xc3\xa9.txt:3"}));
}

// The order is shown step by step: with nothing installed, the default app is used; subl alone
// wins; once cursor is installed too, it is preferred to subl.
TEST_F(OpenLinks, AutoTakesTheFirstInstalledEditor) {
    EXPECT_EQ(editor_label("auto"), "default app");
    EXPECT_EQ(open_command(File{file_, 1, std::nullopt}, "auto"), (Argv{"xdg-open", file_.string()}));
    install("subl");
    EXPECT_EQ(editor_label("auto"), "Sublime Text");
    EXPECT_EQ(open_command(File{file_, 1, std::nullopt}, "auto"), (Argv{"subl", file_.string() + ":1"}));
    install("cursor");
    EXPECT_EQ(editor_label("auto"), "Cursor");
    EXPECT_EQ(open_command(File{file_, 1, std::nullopt}, "auto"), (Argv{"cursor", "-g", file_.string() + ":1"}));
}

TEST_F(OpenLinks, LabelsAndInstalledEditors) {
    EXPECT_EQ(editor_label("vscode"), "Visual Studio Code");
    EXPECT_EQ(editor_label("default"), "default app");
    // Both the label and the command name find Zed, and an unknown name is never installed.
    EXPECT_FALSE(installed("Zed"));
    install("zed");
    EXPECT_TRUE(installed("Zed"));
    EXPECT_TRUE(installed("zed"));
    EXPECT_FALSE(installed("Notepad"));
}

}  // namespace
}  // namespace links
