// The take-updates and get-from-GitHub dialogs in whole frames, against real repositories.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "git_sync/repos.h"
#include "support/app_frames.h"

using git_sync_testing::kAddress;
using testing_support::AppFrames;

namespace {

// The fixture drives whole app frames next to a set of git repositories, and its helpers find the
// dialogs in the app's ImGui context.
struct GitHubDialogs : ::testing::Test {
    AppFrames f{true};
    git_sync_testing::Repos repos;  // its home is the one git reads

    // FindWindowByName searches the current ImGui context, so the app's context is made current
    // first; Active reflects whether the window was submitted in the latest frame.
    bool open(const char* id) {
        ImGui::SetCurrentContext(f.imgui.context());
        ImGuiWindow* w = ImGui::FindWindowByName(id);
        return w && w->Active;
    }
    // The centre of the dialog's first (confirm) or second (Cancel) button.
    ImVec2 button(const char* id, const char* confirm, int which) {
        // The point is worked out from the window's position and the style: x sits 4 px inside the
        // left edge of the first button, and y is half a frame height above the bottom padding, so
        // the buttons must share one row at the dialog's foot.
        ImGui::SetCurrentContext(f.imgui.context());
        ImGuiWindow* w = ImGui::FindWindowByName(id);
        const ImGuiStyle& s = ImGui::GetStyle();
        float x = w->Pos.x + s.WindowPadding.x + 4;
        // The second button starts after the first one's label width, its two frame paddings and
        // one item spacing; with a 60 px label, frame padding 4 and spacing 8, that is 60 + 8 + 8
        // = 76 px further right.
        if (which == 1) x += ImGui::CalcTextSize(confirm).x + 2 * s.FramePadding.x + s.ItemSpacing.x;
        return {x, w->Pos.y + w->Size.y - s.WindowPadding.y - ImGui::GetFrameHeight() / 2};
    }
    void press(const char* id, const char* confirm, int which) {
        ImVec2 at = button(id, confirm, which);
        f.click(at.x, at.y);
    }
    // With no notice this gives an empty text, so comparisons need no null check.
    std::string notice() { return f.q->notice ? f.q->notice->text : ""; }
    // Frames until the notice reads `text`.
    bool notice_becomes(const std::string& text) {
        // Each try runs more frames, so git work on another thread can finish and post its notice
        // before the check.
        return testing_support::eventually([&] {
            f.frames();
            return notice() == text;
        });
    }
};

}  // namespace

TEST_F(GitHubDialogs, PullAskStaysUntilAButtonThenPulls) {
    const std::string here = repos.clone("here");
    repos.push_from_elsewhere("theirs.txt");
    app::Project& p = f.project_with({app::TabKind::Shell});
    p.path = here;
    p.name = "site";
    f.frames();  // the frame hands the folder to git sync
    // A finished check round gives the dialog its counts of updates and changed files.
    f.q->git_sync.check_now(here);
    ASSERT_TRUE(f.q->git_sync.round());

    // The value is an index into the projects, here the only one.
    f.q->pull_dialog = 0;
    f.frames(2);
    ASSERT_TRUE(open("pull-ask"));
    // Neither Escape nor a click outside the dialog closes it or changes which project it asks
    // about.
    f.key(GLFW_KEY_ESCAPE, {});
    f.click(5, 5);
    EXPECT_EQ(f.q->pull_dialog, 0u);
    EXPECT_TRUE(open("pull-ask"));

    // Pressing the confirm button clears the dialog at once; the notice first says the pull has
    // started and then says it finished.
    press("pull-ask", "Get updates", 0);
    EXPECT_FALSE(f.q->pull_dialog);
    EXPECT_EQ(notice(), "site: getting the updates from GitHub\u2026");
    ASSERT_TRUE(notice_becomes("site: Got the updates from GitHub"));
    EXPECT_TRUE(std::filesystem::exists(here + "/theirs.txt"));
}

TEST_F(GitHubDialogs, PullAskCancelledOrGoneStartsNothing) {
    f.project_with({app::TabKind::Shell});
    // An index with no project behind it is cleared by the next frame without drawing a dialog.
    f.q->pull_dialog = 3;  // no such project
    f.frames();
    EXPECT_FALSE(f.q->pull_dialog);

    f.q->pull_dialog = 0;
    f.frames(2);
    // Cancel closes it with no notice and starts no git work for the folder.
    press("pull-ask", "Get updates", 1);
    EXPECT_FALSE(f.q->pull_dialog);
    EXPECT_FALSE(f.q->notice);
    EXPECT_FALSE(f.q->git_sync.busy(f.q->projects[0].path));
}

TEST_F(GitHubDialogs, GetItCopiesAndAddsTheProject) {
    const std::string into = (repos.home.root() / "Projects/site").string();
    // The fields are the name, the folder, the address, pinned, the colour and muted; the added
    // project carries the same values.
    f.q->get_dialog = cloud_sync::SharedProject{"Site", into, kAddress, true, 4, true};
    f.frames(2);
    f.key(GLFW_KEY_ESCAPE, {});  // leaves it open
    ASSERT_TRUE(open("get-ask"));

    press("get-ask", "Get it", 0);
    EXPECT_FALSE(f.q->get_dialog);
    EXPECT_EQ(notice(), "Site: copying from GitHub\u2026");
    // The copy waits in pending_copies until it is done, and then it turns into a project.
    ASSERT_EQ(f.q->pending_copies.size(), 1u);
    ASSERT_TRUE(notice_becomes("Site: Copied from GitHub"));
    EXPECT_TRUE(f.q->pending_copies.empty());
    ASSERT_EQ(f.q->projects.size(), 1u);
    const app::Project& added = f.q->projects[0];
    EXPECT_EQ(added.path, into);
    EXPECT_EQ(added.name, "Site");
    EXPECT_TRUE(added.pinned);
    EXPECT_EQ(added.color, 4);
    EXPECT_TRUE(added.muted);
    EXPECT_TRUE(std::filesystem::exists(into + "/README"));
}

TEST_F(GitHubDialogs, GetItIntoATakenFolderAddsNothing) {
    const std::string into = (repos.home.root() / "taken").string();
    testing_support::write_file(into + "/file", "mine");
    f.q->get_dialog = cloud_sync::SharedProject{"Site", into, kAddress, false, std::nullopt, false};
    f.frames(2);
    press("get-ask", "Get it", 0);
    ASSERT_TRUE(notice_becomes("Site: A folder with that name already exists here, so nothing was copied."));
    EXPECT_TRUE(f.q->projects.empty());
    EXPECT_TRUE(f.q->pending_copies.empty());
}

TEST_F(GitHubDialogs, AnAddressThatMayNotTravelStartsNothing) {
    // None of these three addresses starts a copy, whether it is missing, a local path, or an
    // address that carries a user name and password. The dialog still closes, and no notice is
    // shown.
    for (std::optional<std::string> address : {std::optional<std::string>(), std::optional<std::string>("/srv/x.git"),
                                               std::optional<std::string>("https://u:p@github.com/a")}) {
        const std::string into = (repos.home.root() / "never").string();
        f.q->get_dialog = cloud_sync::SharedProject{"Site", into, address, false, std::nullopt, false};
        f.frames(2);
        press("get-ask", "Get it", 0);
        EXPECT_FALSE(f.q->get_dialog);
        EXPECT_TRUE(f.q->pending_copies.empty());
        EXPECT_FALSE(f.q->notice);
        EXPECT_FALSE(f.q->git_sync.busy(into));
    }
}
