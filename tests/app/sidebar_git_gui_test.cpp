// The git marks and tooltip line of project rows in whole frames, over real clones of a bare
// origin, and the full check a click on a row asks for.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "git_sync/repos.h"
#include "support/app_frames.h"

using testing_support::AppFrames;

namespace {

constexpr float kListTop = 64;  // as in the sidebar's own frame tests
constexpr float kRowX = 100;

struct SidebarGit : ::testing::Test {
    AppFrames f;
    git_sync_testing::Repos repos;  // its home is the one git reads

    void add(const std::string& name, const std::string& folder) {
        app::Project& p = f.project_with({}, name);
        p.path = folder;
    }
    float row_middle(std::size_t j) { return kListTop + j * (28 + ImGui::GetStyle().ItemSpacing.y) + 14; }
    // Vertices of this colour between the row's name and its right edge, where the marks go.
    int marks_in(std::size_t j, gui::Color color) {
        ImGui::SetCurrentContext(f.imgui.context());
        const ImU32 want = color.to_imgui();
        const float m = row_middle(j);
        int n = 0;
        ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                n += v.col == want && v.pos.x > 150 && v.pos.x < 215 && std::abs(v.pos.y - m) < 10;
        return n;
    }
    // The height of the text in a row's tooltip; lines of text are equally high.
    float tooltip_height(std::size_t j) {
        f.imgui.push(gui::Event::pointer_moved(kRowX, row_middle(j)));
        f.frames(2);
        ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        return tip && tip->Active ? tip->ContentSize.y : 0;
    }
};

}  // namespace

TEST_F(SidebarGit, RowsMarkWhatDiffersFromGitHub) {
    const std::string behind = repos.clone("behind");
    repos.push_from_elsewhere("theirs.txt");  // after this the other clones are up to date
    add("plain", (repos.home.root() / "plain").string());
    std::filesystem::create_directories(f.q->projects[0].path);
    add("clean", repos.clone("clean"));
    add("ahead", repos.clone("ahead"));
    repos.commit(f.q->projects[2].path, "mine.txt", "mine\n");
    add("changed", repos.clone("changed"));
    testing_support::write_file(std::filesystem::path(f.q->projects[3].path) / "README", "edited\n");
    add("behind", behind);
    f.frames();  // the frame hands the folders to git sync
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.q->git_sync.round());
    f.q->active = 0;
    f.frames(2);

    const theme::Theme& t = f.q->theme();
    struct Case {
        std::size_t row;
        bool down, up, dot;
    } cases[] = {
        {0, false, false, false}, {1, false, false, false}, {2, false, true, false},
        {3, false, false, true},  {4, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(f.q->projects[c.row].name);
        EXPECT_EQ(marks_in(c.row, t.attention) > 0, c.down);
        EXPECT_EQ(marks_in(c.row, t.text_dim) > 0, c.up);
        EXPECT_EQ(marks_in(c.row, t.text_faint) > 0, c.dot);
    }

    // The tooltip's exact words are the model's; here its lines show the git line joined the
    // folder: none outside a repository, two for commits to push, and the hint when behind.
    const float plain = tooltip_height(0);
    ASSERT_GT(plain, 0);
    EXPECT_FLOAT_EQ(tooltip_height(2) / plain, 4.0f / 2);
    EXPECT_FLOAT_EQ(tooltip_height(4) / plain, 5.0f / 2);
}

TEST_F(SidebarGit, ClickingARowAsksForItsFullCheckFirst) {
    add("first", repos.clone("first"));
    add("second", repos.clone("second"));
    f.q->active = 0;
    f.frames();
    f.click(kRowX, row_middle(1));
    EXPECT_EQ(f.q->active, 1u);
    // The checker would take the first folder first; the click puts the second one ahead.
    ASSERT_TRUE(f.q->git_sync.round());
    EXPECT_TRUE(f.q->git_sync.state(f.q->projects[1].path));
    EXPECT_FALSE(f.q->git_sync.state(f.q->projects[0].path));
}
