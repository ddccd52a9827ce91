// Two demo terminals drawn by a small app on the test display, probed by pixels at the cells
// their widgets computed. The picture is kept in /tmp/quillmesh-term-view.png to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "gui/glyph_cache.h"
#include "gui/layout.h"
#include "gui/shell.h"
#include "screenshot/screenshot.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "term/terminal.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

constexpr int kWidth = 1000, kHeight = 420;
constexpr float kFontSize = 16;

const char* const kLive =
    "\x1b[31mred \x1b[32mgreen \x1b[1;34mbold blue\x1b[0m \x1b[7minverse\x1b[0m \x1b[2mdim\x1b[0m "
    "\x1b[38;5;208m256\x1b[0m \x1b[38;2;255;105;180mtruecolor\x1b[0m\r\n"
    "\x1b[48;5;196m    \x1b[0m \x1b[48;2;0;128;255m    \x1b[0m \x1b[4munderlined\x1b[0m \x1b[9mstruck\x1b[0m\r\n"
    "wide: \x1b[43m中\x1b[0m| ⏺ ✻ ⎿ ❯ ▶ ●\r\n"
    "╭──────────────╮\r\n"
    "│ ⏺ Read(file) │\r\n"
    "╰──────────────╯\r\n"
    "שלום עולם (hello) abc\r\n"
    "$ ";

struct Pane {
    gui::Rect rect;
    term::CellSize cell;
};

struct Drawn {
    Pane live, scrolled;
    std::filesystem::path file;
};

class DemoApp : public gui::App {
public:
    DemoApp(gui::CreationContext& cc, std::filesystem::path file, Drawn& drawn)
        : window_(cc.window), repaint_(cc.repaint), file_(std::move(file)), drawn_(drawn) {
        live_ = term::Terminal::demo(kLive);
        std::string lines;
        for (int i = 1; i <= 40; ++i) lines += "output line " + std::to_string(i) + "\r\n";
        scrolled_ = term::Terminal::demo(lines);
    }

    void ui(ImGuiContext*, gui::FrameInput& input) override {
        repaint_->request();
        gui::Rect left{10, 10, 640, float(kHeight) - 10}, right{650, 10, float(kWidth) - 10, float(kHeight) - 10};
        gui::begin_panel("live", left, theme_.bg);
        live_->show_with_id(input, left, theme_, true, true, "term1", kFontSize);
        gui::end_panel();
        gui::begin_panel("scrolled", right, theme_.bg);
        scrolled_->show_with_id(input, right, theme_, false, true, "term2", kFontSize);
        gui::end_panel();
        if (++frames_ == 2) scrolled_->lock_screen()->set_view_offset(3);
        // Glyphs are made on a thread: the picture waits until they are all in.
        if (frames_ >= 6 && !taken_ && !gui::GlyphCache::of_current().pending()) {
            taken_ = true;
            Drawn d{{left, live_->cell_size}, {right, scrolled_->cell_size}, file_};
            window_->screenshot([this, d](gui::WindowImage image) {
                app::unpremultiply(image.pixels);
                if (!app::write_image(d.file.string(), image.width, image.height, image.pixels)) drawn_ = d;
                window_->close();
            });
        }
    }

private:
    gui::Window* window_;
    std::shared_ptr<gui::Repaint> repaint_;
    std::filesystem::path file_;
    Drawn& drawn_;
    theme::Theme theme_ = theme::Theme::of(theme::ThemeName::Dark);
    std::unique_ptr<term::Terminal> live_, scrolled_;
    int frames_ = 0;
    bool taken_ = false;
};

// The pixel area of a cell, shrunk by a pixel on each side.
struct CellBox {
    int x0, y0, x1, y1;
};
CellBox cell_box(const Pane& p, int row, int col, int cols = 1) {
    float left = std::floor(p.rect.x0 + 8), top = std::floor(p.rect.y0 + 6);
    return {int(std::ceil(left + col * p.cell.width)) + 1, int(std::ceil(top + row * p.cell.height)) + 1,
            int(left + (col + cols) * p.cell.width) - 1, int(top + (row + 1) * p.cell.height) - 1};
}

double share(const Image& img, CellBox b, Rgba c, int tolerance = 2) {
    return img.share_near(b.x0, b.y0, b.x1, b.y1, c, tolerance);
}

}  // namespace

TEST(TerminalView, DemoTerminalsOnTheDisplay) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    Drawn drawn;
    auto file = home.root() / "term-view.png";
    gui::ShellResult result =
        run_test_window(kWidth, kHeight, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> {
            return std::make_unique<DemoApp>(cc, file, drawn);
        });
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_FALSE(drawn.file.empty()) << "no picture";
    std::error_code ignored;
    std::filesystem::copy_file(file, "/tmp/quillmesh-term-view.png", std::filesystem::copy_options::overwrite_existing,
                               ignored);
    auto img = load_png(file);
    ASSERT_TRUE(img);
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const Pane& live = drawn.live;

    EXPECT_EQ(live.cell.height, std::round(kFontSize * 1.08f));
    // Backgrounds: colour 196 of the cube, a 24-bit colour, and the yellow behind both cells of
    // the wide character (not the cell after it).
    EXPECT_GT(share(*img, cell_box(live, 1, 0, 4), {255, 0, 0, 255}), 0.99);
    EXPECT_GT(share(*img, cell_box(live, 1, 5, 4), {0, 128, 255, 255}), 0.99);
    // The glyph itself covers part of both cells.
    EXPECT_GT(share(*img, cell_box(live, 2, 6), rgba(gui::Color::hex(0xe5c07b))), 0.5);
    EXPECT_GT(share(*img, cell_box(live, 2, 7), rgba(gui::Color::hex(0xe5c07b))), 0.5);
    EXPECT_LT(share(*img, cell_box(live, 2, 8), rgba(gui::Color::hex(0xe5c07b))), 0.01);
    // Text: ink of the run's colour in its cells, nothing of it elsewhere on the row.
    EXPECT_GT(share(*img, cell_box(live, 0, 0, 3), rgba(gui::Color::hex(0xef6b73)), 40), 0.05);
    EXPECT_GT(share(*img, cell_box(live, 0, 4, 5), rgba(gui::Color::hex(0x7ed491)), 40), 0.05);
    EXPECT_GT(share(*img, cell_box(live, 0, 10, 9), rgba(gui::Color::hex(0x82c2ff)), 40), 0.05);  // bold → bright
    EXPECT_GT(share(*img, cell_box(live, 0, 20, 7), rgba(t.term_fg)), 0.3);  // inverse: term_fg behind
    EXPECT_LT(share(*img, cell_box(live, 0, 0, 3), rgba(gui::Color::hex(0x7ed491)), 40), 0.01);
    // The Hebrew row has ink where its letters are shown.
    EXPECT_LT(share(*img, cell_box(live, 6, 0, 9), rgba(t.term_bg)), 0.95);
    // The cursor after "$ ", filled because the widget has the focus.
    EXPECT_GT(share(*img, cell_box(live, 7, 2), over(t.text.scaled(0.55f), t.term_bg)), 0.9);

    // The scrolled-back terminal: its notice in the top-right corner, and no cursor.
    const Pane& scrolled = drawn.scrolled;
    int box_right = int(scrolled.rect.x1) - 10;
    Rgba notice = over(t.hover.scaled(0.95f), t.term_bg);
    EXPECT_GT(
        img->share_near(box_right + 1, int(scrolled.rect.y0) + 10, box_right + 3, int(scrolled.rect.y0) + 18, notice),
        0.99);
    int cursor_row = int((scrolled.rect.height() - 12) / scrolled.cell.height) - 1;  // after the last line feed
    EXPECT_LT(share(*img, cell_box(scrolled, cursor_row, 0), over(t.text.scaled(0.55f), t.term_bg)), 0.3);
}
