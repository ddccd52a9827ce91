// The folder chooser on the PATH that is there and can't be run: the dialog that takes a typed
// path instead says what is wrong with it, and "isn't installed" only when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/app_frames.h"
#include "support/idle_loop.h"
#include "support/unrunnable.h"

namespace {

TEST(FolderChooser, OneThatCannotRunIsSaidToBeOne) {
    testing_support::AppFrames f(false, 1440, 900, std::nullopt, true);
    testing_support::IdleLoop loop{f};
    f.frames(1);
    const std::filesystem::path bin = f.home.root() / "bin";
    const std::string path = std::getenv("PATH");
    f.q->action_services.folder_chooser = "zenity";
    for (testing_support::Unrunnable way : testing_support::kUnrunnable) {
        SCOPED_TRACE(testing_support::name_of(way));
        const std::string why = testing_support::put_unrunnable(bin, "zenity", way);
        setenv("PATH", bin.c_str(), 1);  // only this folder, until the chooser's answer is in
        f.q->open_project_dialog();
        const bool shown = loop.draws([&] { return f.q->typed_pick.has_value(); });
        setenv("PATH", path.c_str(), 1);
        ASSERT_TRUE(shown);
        EXPECT_EQ(f.q->typed_pick->typed.message,
                  (why.empty() ? "The folder chooser (zenity) isn't installed."
                               : "The folder chooser (zenity) can't be run: " + why + ".") +
                      " Type the folder's path instead.");
        f.q->typed_pick.reset();
        loop.settle();
    }
}

}  // namespace
