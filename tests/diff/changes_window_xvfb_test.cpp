// The changes window as the real program paints it over a real repository, opened by screenshot
// mode: probed at the rectangles its layout computes.
#include <gtest/gtest.h>

#include "diff/git_repo.h"
#include "diff/palette.h"
#include "diff/view_layout.h"
#include "support/screenshot_runner.h"
#include "support/test_window.h"

using namespace testing_support;

TEST(ChangesOnScreen, AModifiedFileInTheGreenAndRedPalette) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    diff_testing::GitRepo repo;
    std::string before, after;
    for (int i = 1; i <= 30; ++i) {
        before += "line " + std::to_string(i) + "\n";
        after += (i == 15 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    repo.write("src/a.txt", before);
    repo.commit_all();
    repo.write("src/a.txt", after);
    repo.write("notes.md", "new\n");

    auto out = repo.home().root() / "changes.png";
    auto env = repo.home().env();
    env["QUILLMESH_SHOT_FRAMES"] = "5";
    env["QUILLMESH_CHANGES_DEMO"] = repo.folder();
    env["QUILLMESH_CHANGES_PALETTE"] = "1";
    env["QUILLMESH_CHANGES_FILE"] = "src/a.txt";
    RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto img = load_png(out);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1440);
    ASSERT_EQ(img->height, 900);

    const diff::Palette& p = diff::palette_at(1);
    const diff::ChangesLayout l = diff::changes_layout({0, 0, 1440, 900});
    auto share = [&](float x0, float y0, float x1, float y1, Rgba c, int tol = 2) {
        return img->share_near(int(x0), int(y0), int(x1), int(y1), c, tol);
    };
    // The header's face left of the swatches, and its rule.
    EXPECT_GT(share(l.window.x1 - 500, l.header.y0 + 6, l.swatch(0).x0 - 10, l.header.y1 - 6, rgba(p.window)), 0.98);
    EXPECT_GT(share(l.window.x0 + 20, l.header.y1 - 1, l.window.x1 - 20, l.header.y1, rgba(p.rule)), 0.95);
    // The list's separator, and the chosen file (src/a.txt sorts after notes.md) on raised.
    EXPECT_GT(share(l.list.x0, l.list.y0 + 10, l.list.x0 + 1, l.list.y1 - 10, rgba(p.rule)), 0.95);
    const gui::Rect second = l.file_row(1), first = l.file_row(0);
    EXPECT_GT(share(second.x0 + 100, second.y0 + 4, second.x1 - 70, second.y1 - 4, rgba(p.raised)), 0.98);
    EXPECT_GT(share(first.x0 + 100, first.y0 + 4, first.x1 - 70, first.y1 - 4, rgba(p.window)), 0.98);
    // The file's bar between its counts and the editor button.
    EXPECT_GT(share(l.bar.x0 + 300, l.bar.y0 + 4, l.open.x0 - 20, l.bar.y1 - 4, rgba(p.bar)), 0.98);
    // Rows: a gap, three context lines, the removed line 15, the added line 15.
    auto row = [&](int i) { return l.rows.y0 + float(i) * diff::kDiffRowHeight; };
    const float right = l.rows.x1 - 40, left = l.rows.x0 + 400;
    EXPECT_GT(share(left, row(0) + 3, right, row(1) - 3, rgba(p.bar)), 0.98);
    EXPECT_GT(share(left, row(2) + 3, right, row(3) - 3, rgba(p.window)), 0.98);
    EXPECT_GT(share(left, row(4) + 3, right, row(5) - 3, over(p.removed.scaled(0.13f), p.window), 3), 0.98);
    EXPECT_GT(share(left, row(5) + 3, right, row(6) - 3, over(p.added.scaled(0.14f), p.window), 3), 0.98);
    EXPECT_GT(share(l.rows.x0 + 1, row(5) + 3, l.rows.x0 + 3, row(6) - 3, rgba(p.added)), 0.95);
}
