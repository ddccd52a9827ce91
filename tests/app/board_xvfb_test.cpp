// The demo scene's first project on the board, probed at rectangles the board's layout gives:
// the background, the cards' headers and the control bar. Previews below zoom 0.45, panes above.
#include <gtest/gtest.h>

#include "app/board/board_save.h"
#include "app/board/view_math.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "context/context.h"
#include "support/file_times.h"
#include "support/screenshot_runner.h"
#include "support/session_records.h"
#include "support/temp_home.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

Rgba rgba(gui::Color c) { return {c.r, c.g, c.b, 255}; }

class BoardShot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    }
    std::optional<Image> shoot(const std::string& name, const std::string& zoom) {
        auto env = home.env();
        env["QUILLMESH_BOARD"] = zoom;
        auto out = home.root() / name;
        RunResult r = run_program(QUILLMESH_BINARY, {"--screenshot", out.string()}, env, 90);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return load_png(out);
    }
    gui::Rect area() const {
        return app::panel_rects({0, 0, 1440, 900}, {false, 224.0f, std::nullopt, app::topbar_row_height(true)}).central;
    }
    // The demo's three tabs get the grid spots 0, 800 and 1600 in tab order.
    gui::Rect card(int i, float zoom, float chrome) const {
        app::board::BoardSave b;
        b.zoom = zoom;
        return app::board::card_rect(area(), b, {std::uint64_t(i + 1), float(i) * 800, 0, 760, 480}, chrome);
    }
    TempHome home;
    const theme::Theme dark = theme::Theme::of(theme::ThemeName::Dark);
};

}  // namespace

TEST_F(BoardShot, PreviewCardsOnTheDottedBackgroundWithTheControlBar) {
    auto shot = shoot("board-preview.png", "0.4");
    ASSERT_TRUE(shot);
    gui::Rect a = area();
    // Between the cards and the bar: the background.
    EXPECT_GT(shot->share_near(int(a.x0) + 20, int(a.y0) + 300, int(a.x0) + 200, int(a.y0) + 400, rgba(dark.bg)), 0.8);
    for (int i = 0; i < 3; ++i) {
        gui::Rect r = card(i, 0.4f, 43);
        // The header band right of the title, and the terminal background under it.
        EXPECT_GT(shot->share_near(int(r.x1) - 60, int(r.y0) + 6, int(r.x1) - 8, int(r.y0) + 26, rgba(dark.surface)),
                  0.9)
            << i;
        EXPECT_GT(shot->share_near(int(r.x0) + 4, int(r.y1) - 20, int(r.x0) + 40, int(r.y1) - 6, rgba(dark.term_bg)),
                  0.6)
            << i;
    }
    // The control bar's fill, right of its buttons.
    gui::Rect bar{a.x1 - 660, a.y1 - 50, a.x1 - 14, a.y1 - 12};
    EXPECT_GT(shot->share_near(int(bar.x1) - 40, int(bar.y0) + 8, int(bar.x1) - 12, int(bar.y1) - 8,
                               rgba(dark.surface.scaled(0.96f))),
              0.8);
}

TEST_F(BoardShot, LiveCardsAtFullSize) {
    auto shot = shoot("board-live.png", "1.0");
    ASSERT_TRUE(shot);
    // Tab 2 (no message box) sits at (800, 0) board units: its pane's terminal fills the card.
    gui::Rect r = card(1, 1.0f, 43);
    EXPECT_GT(shot->share_near(int(r.x0) + 10, int(r.y0) + 200, int(r.x0) + 40, int(r.y0) + 260, rgba(dark.term_bg)),
              0.6);
    gui::Rect a = area();
    EXPECT_GT(shot->share_near(int(a.x0) + 4, int(r.y1) + 20, int(a.x0) + 30, int(r.y1) + 60, rgba(dark.bg)), 0.8);
}

TEST_F(BoardShot, SubAgentAndConversationCardsBelowAndBesideTheAgentCards) {
    // An idle conversation of the demo project that no tab has open.
    std::string text = user_record(R"("Tighten the checkout copy")") + "\n";
    while (text.size() < 2100)
        text += R"({"type":"summary","summary":"noise"})"
                "\n";
    auto sessions = home.home() / ".claude" / "projects" / "-Users-demo-Projects-my-website";
    auto file = write_file(sessions / "99999999-8888-4777-8666-555555555555.jsonl", text);
    set_mtime_ms(file, std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()) -
                           600'000);
    auto shot = shoot("board-cards.png", "0.4");
    ASSERT_TRUE(shot);
    app::board::BoardSave b;
    b.zoom = 0.4f;
    gui::Rect a = area();
    // Tab 2's two sub-agents below its card, two wide; the conversation 160 right of the last card.
    for (float x : {800.0f, 1284.0f}) {
        gui::Rect r = app::board::scaled_rect(a, b, {"", x, 620, 460, 340});
        EXPECT_GT(shot->share_near(int(r.x0) + 20, int(r.y0) + 60, int(r.x1) - 20, int(r.y1) - 30, rgba(dark.surface)),
                  0.8)
            << x;
    }
    gui::Rect c = app::board::scaled_rect(a, b, {"", 2520, 0, 520, 400});
    // It runs past the window's right edge: probe its left part.
    EXPECT_GT(shot->share_near(int(c.x0) + 20, int(c.y0) + 70, int(c.x0) + 120, int(c.y1) - 45, rgba(dark.surface)),
              0.8);
    // Between tab 2's card and its first sub-agent card, left of the connectors: the background.
    gui::Rect t2 = card(1, 0.4f, 43);
    EXPECT_GT(shot->share_near(int(t2.x0) + 10, int(t2.y1) + 6, int(t2.x0) + 90, int(t2.y1) + 24, rgba(dark.bg)), 0.7);
}
