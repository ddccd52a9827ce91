// Every script in a terminal on the test display: Japanese, Korean, emoji and Braille printed in
// one colour must leave the ink of real glyphs, many times the ink of a dot. The picture is kept
// in /tmp/quillmesh-scripts.png to look at.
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

constexpr int kWidth = 700, kHeight = 260;
constexpr float kFontSize = 18;
constexpr int kChars = 8;  // characters on each row

// Each row holds kChars characters in the same pink.
const char* const kRows[] = {
    "日本語のテキスト",  // Japanese
    "한국어텍스트입니",  // Korean
    "😀🎉🚀🌟🍀🐍🔥🌈",  // emoji, past U+FFFF
    "⣿⣷⣯⣟⡿⢿⣻⣽",          // Braille
    "········",          // middle dots: the ink of a dot
};
constexpr int kDots = 4;
const gui::Color kPink = gui::Color::hex(0xff40a0);

struct Drawn {
    gui::Rect rect;
    term::CellSize cell;
    bool done = false;
};

class ScriptsApp : public gui::App {
public:
    ScriptsApp(gui::CreationContext& cc, std::filesystem::path file, Drawn& drawn)
        : window_(cc.window), repaint_(cc.repaint), file_(std::move(file)), drawn_(drawn) {
        std::string bytes;
        for (const char* row : kRows) bytes += std::string("\x1b[38;2;255;64;160m") + row + "\x1b[0m\r\n";
        term_ = term::Terminal::demo(bytes);
    }

    void ui(ImGuiContext*, gui::FrameInput& input) override {
        repaint_->request();
        gui::Rect rect{10, 10, float(kWidth) - 10, float(kHeight) - 10};
        gui::begin_panel("scripts", rect, theme_.bg);
        term_->show_with_id(input, rect, theme_, false, false, "term1", kFontSize);
        gui::end_panel();
        // Glyphs are made on a thread: the picture waits until they are all in.
        if (++frames_ >= 3 && !taken_ && !gui::GlyphCache::of_current().pending()) {
            taken_ = true;
            Drawn d{rect, term_->cell_size, true};
            window_->screenshot([this, d](gui::WindowImage image) {
                app::unpremultiply(image.pixels);
                if (!app::write_image(file_.string(), image.width, image.height, image.pixels)) drawn_ = d;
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
    std::unique_ptr<term::Terminal> term_;
    int frames_ = 0;
    bool taken_ = false;
};

// Ink of the pink over the terminal background in one row: each pixel counts by how far it is
// from the background towards the pink.
double ink_of_row(const Image& img, const Drawn& d, int row, Rgba bg) {
    float left = std::floor(d.rect.x0 + 8), top = std::floor(d.rect.y0 + 6);
    int y0 = int(top + row * d.cell.height), y1 = int(top + (row + 1) * d.cell.height);
    int x0 = int(left), x1 = int(d.rect.x1) - 8;
    const double dr = kPink.r - bg.r, dg = kPink.g - bg.g, db = kPink.b - bg.b;
    const double len2 = dr * dr + dg * dg + db * db;
    double ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgba p = img.pixel(x, y);
            double t = ((p.r - bg.r) * dr + (p.g - bg.g) * dg + (p.b - bg.b) * db) / len2;
            if (t > 0.1) ink += std::min(t, 1.0);
        }
    return ink;
}

}  // namespace

TEST(TerminalScripts, JapaneseKoreanEmojiAndBrailleLeaveTheInkOfGlyphs) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    Drawn drawn;
    auto file = home.root() / "scripts.png";
    gui::ShellResult result =
        run_test_window(kWidth, kHeight, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> {
            return std::make_unique<ScriptsApp>(cc, file, drawn);
        });
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_TRUE(drawn.done) << "no picture";
    std::error_code ignored;
    std::filesystem::copy_file(file, "/tmp/quillmesh-scripts.png", std::filesystem::copy_options::overwrite_existing,
                               ignored);
    auto img = load_png(file);
    ASSERT_TRUE(img);
    const Rgba bg = rgba(theme::Theme::of(theme::ThemeName::Dark).term_bg);
    const double dot = ink_of_row(*img, drawn, kDots, bg) / kChars;
    ASSERT_GT(dot, 0.5) << "the dots themselves are drawn";
    struct Row {
        const char* name;
        double dots;  // at least this many times the ink of a dot per character
    };
    // A full Braille cell is eight dots smaller than the middle dot.
    const Row rows[] = {{"Japanese", 5}, {"Korean", 5}, {"emoji", 5}, {"Braille", 2}};
    for (int row = 0; row < kDots; ++row) {
        double per_char = ink_of_row(*img, drawn, row, bg) / kChars;
        EXPECT_GT(per_char, rows[row].dots * dot) << rows[row].name << ": " << per_char << " against " << dot;
    }
}
