// The demo scene on the test display: its panes' headers, and the context menu that the scripted
// right-click opens in the first pane, probed at rectangles the layout code gives.
#include <gtest/gtest.h>

#include "app/grid_layout.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

Rgba rgba(gui::Color c) { return {c.r, c.g, c.b, 255}; }

class PaneShot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    }
    std::optional<Image> shoot(const std::string& name, std::map<std::string, std::string> extra = {}) {
        auto env = home.env();
        env["QUILLMESH_SHOT_FRAMES"] = "14";  // the right-click comes at frames 8 and 9
        for (auto& [k, v] : extra) env[k] = v;
        auto out = home.root() / name;
        RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return load_png(out);
    }
    // The demo project's three panes in the grid, with the sidebar and the top bar of the frame.
    gui::Rect first_pane() const {
        gui::Rect central =
            app::panel_rects({0, 0, 1440, 900}, {false, 224.0f, std::nullopt, app::topbar_row_height(true)}).central;
        return app::grid_rects(3, central)[0];
    }
    TempHome home;
    const theme::Theme dark = theme::Theme::of(theme::ThemeName::Dark);
};

}  // namespace

TEST_F(PaneShot, ARightClickInTheFirstPaneOpensItsMenu) {
    gui::Rect pane = first_pane();
    int x = int(pane.x0) + 150, y = int(pane.y0) + 150;
    auto plain = shoot("plain.png");
    auto menu = shoot("menu.png", {{"QUILLMESH_RIGHTCLICK", std::to_string(x) + "," + std::to_string(y)}});
    ASSERT_TRUE(plain && menu);

    // The header: the surface colour between the title and the buttons, over the whole width.
    int header_x0 = int(pane.x0) + 200, header_x1 = int(pane.x1) - 6 - 26 * 8 - 10;
    EXPECT_GT(plain->share_near(header_x0, int(pane.y0) + 4, header_x1, int(pane.y0) + 27, rgba(dark.surface)), 0.9);

    // The menu opens right of and below the pointer, 270 px wide, over the terminal.
    Rgba surface = rgba(dark.surface);
    EXPECT_LT(plain->share_near(x + 10, y + 40, x + 260, y + 200, surface), 0.1);
    EXPECT_GT(menu->share_near(x + 10, y + 40, x + 260, y + 200, surface), 0.6);
    EXPECT_LT(menu->share_near(x + 285, y + 40, x + 320, y + 200, surface), 0.1);
    EXPECT_GT(menu->share_near(x + 250, y + 40, x + 265, y + 200, surface), 0.6);
    // Its last entry, "Close tab", is red: eight rows and three separators down.
    int close_top = y + 1 + 5 + 31 * 8 + 8 * 3;
    EXPECT_GT(menu->share_near(x + 10, close_top, x + 120, close_top + 30, rgba(dark.red), 60), 0.005);
    EXPECT_EQ(plain->share_near(x + 10, close_top, x + 120, close_top + 30, rgba(dark.red), 60), 0.0);
}

TEST_F(PaneShot, TheFirstPaneShowsTheDemoConversationAsAChat) {
    gui::Rect pane = first_pane();
    auto chat = shoot("chat.png", {{"QUILLMESH_CHAT_DEMO", "1"}, {"QUILLMESH_YOURMOVE_DEMO", "1"}});
    ASSERT_TRUE(chat);
    // The body is the panel colour, not the terminal's background.
    int x0 = int(pane.x0) + 4, x1 = int(pane.x0) + 12;
    EXPECT_GT(chat->share_near(x0, int(pane.y0) + 40, x1, int(pane.y1) - 120, rgba(dark.panel)), 0.9);
    // The question panel's first choice is a gold row across the pane, in its lower half.
    int mid = int((pane.y0 + pane.y1) / 2);
    EXPECT_GT(chat->share_near(int(pane.x0) + 40, mid, int(pane.x1) - 40, int(pane.y1), rgba(dark.attention), 30),
              0.03);
    // Above it, gold is only the answers' inline code.
    EXPECT_LT(
        chat->share_near(int(pane.x0) + 40, int(pane.y0) + 40, int(pane.x1) - 40, mid - 80, rgba(dark.attention), 30),
        0.005);
}
