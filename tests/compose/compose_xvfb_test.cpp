// The box drawn by the real window (GLFW, OpenGL on Mesa) and read back as a picture.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <iostream>

#include "compose/compose.h"
#include "compose/font_metrics.h"
#include "gui/fonts.h"
#include "gui/layout.h"
#include "gui/shell.h"
#include "main/fonts.h"
#include "screenshot/screenshot.h"
#include "support/screenshot_runner.h"
#include "theme/theme.h"

using gui::Color;
using testing_support::Image;
using testing_support::Rgba;

namespace {

const theme::Theme kTheme = theme::Theme::of(theme::ThemeName::Dark);

constexpr float kSize = 22;
const gui::Rect kSmall{40, 40, 600, 0};  // bottom from the box's height
const gui::Rect kLarge{40, 260, 600, 0};

struct Picture {
    gui::WindowImage image;
    compose::Layout layout;  // of the small box, with the fonts the picture was drawn with
    float small_height = 0, large_height = 0;
};

// Two boxes: a focused small one holding Hebrew and English lines, an empty large one.
class BoxShot : public gui::App {
public:
    BoxShot(gui::CreationContext& cc, Picture& out) : window_(cc.window), repaint_(cc.repaint), out_(out) {
        small_.set_text("שלום עולם (1)\nhello world\nשורה שלישית");
        small_.cursor = 4;  // after the first Hebrew word
        large_.large = true;
    }

    void ui(ImGuiContext*, gui::FrameInput&) override {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, Color::hex(0x14161a).to_imgui());
        ImGui::Begin("shot", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        compose::ShowArgs a{.theme = kTheme,
                            .focused = true,
                            .placeholder = "Write to the agent…",
                            .id = "compose1",
                            .left = kSmall.x0,
                            .top = kSmall.y0,
                            .width = kSmall.width(),
                            .font_size = kSize,
                            .now = 1.0};
        out_.small_height = small_.show(a).height;
        a.focused = false;
        a.id = "compose2";
        a.top = kLarge.y0;
        a.placeholder = "Write to the agent… (Enter sends, Shift+Enter new line) · כתבו כאן בעברית";
        out_.large_height = large_.show(a).height;
        ImGui::End();
        ImGui::PopStyleColor();

        repaint_->request();
        // Sizes asked for in the first frame are baked before the next ones.
        if (++frame_ == 4) {
            ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, kSize);
            out_.layout = compose::lay_out(small_.text, small_.cursor, 0, false, kSmall.width(), kSize,
                                           compose::font_advance(font, kSize));
            window_->screenshot([this](gui::WindowImage image) {
                out_.image = std::move(image);
                window_->close();
            });
        }
    }

private:
    gui::Window* window_;
    std::shared_ptr<gui::Repaint> repaint_;
    Picture& out_;
    compose::Compose small_, large_;
    int frame_ = 0;
};

bool near(Rgba p, Color c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

Rgba rgba(Color c) { return {c.r, c.g, c.b, 255}; }

// Pixels in [x0,x1)×[y0,y1) at least as bright as most of a glyph's core.
int ink(const Image& img, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (int y = int(y0); y < int(y1); ++y)
        for (int x = int(x0); x < int(x1); ++x) {
            Rgba p = img.pixel(x, y);
            n += std::min({p.r, p.g, p.b}) > 150;
        }
    return n;
}

}  // namespace

TEST(ComposeScreenshot, HebrewRowsFromTheRightCaretAndSendControls) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    Picture pic;
    gui::WindowOptions options;
    options.width = 800;
    options.height = 480;
    options.take_focus = false;
    options.keep_geometry = false;
    gui::ShellResult r = gui::run_shell(options, [&](gui::CreationContext& cc) {
        entry::load_fonts_for(cc.imgui, false, "Default", "Default");
        return std::make_unique<BoxShot>(cc, pic);
    });
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(pic.image.width, 800);

    // Kept beside the test binary for looking at.
    auto path = std::filesystem::current_path() / "compose_box.png";
    app::unpremultiply(pic.image.pixels);
    ASSERT_FALSE(app::write_image(path.string(), pic.image.width, pic.image.height, pic.image.pixels));
    std::cout << "picture: " << path << "\n";
    auto img = testing_support::load_png(path);
    ASSERT_TRUE(img);

    const compose::Layout& l = pic.layout;
    ASSERT_EQ(l.rows.size(), 3u);
    ASSERT_EQ(pic.small_height, 2 * 7 + 3 * (kSize + 2));
    const float ox = kSmall.x0 + l.h_inset, oy = kSmall.y0 + l.v_inset;
    const float right = kSmall.x1, bottom = kSmall.y0 + pic.small_height;

    // Focused outline, surface inside.
    EXPECT_TRUE(near(img->pixel(300, int(kSmall.y0)), kTheme.accent, 12));
    EXPECT_TRUE(near(img->pixel(int(ox) + 4, int(oy + l.line_height / 2)), kTheme.surface, 2));

    // Right-to-left rows end at the wrap width, their left part is empty; every letter has ink
    // where the layout put it. The English row starts at the left.
    for (std::size_t k : {0u, 2u}) {
        const compose::Line& row = l.rows[k];
        ASSERT_TRUE(row.rtl);
        float top = oy + row.y, start = ox + row.glyphs.front().x;
        EXPECT_NEAR(ox + row.glyphs.back().x + row.glyphs.back().advance, ox + l.wrap_width, 0.5f) << k;
        EXPECT_EQ(ink(*img, ox, top, start - 3, top + l.line_height), 0) << "row " << k;
        for (const compose::Glyph& g : row.glyphs) {
            if (g.ch == U' ') continue;
            EXPECT_GT(ink(*img, ox + g.x, top, ox + g.x + g.advance, top + l.line_height), 2) << k;
        }
    }
    // The first row reads "(1)" at its left (the logical ")" drawn mirrored) and the first word
    // at its right.
    EXPECT_EQ(l.rows[0].glyphs.front().ch, U')');
    EXPECT_EQ(l.rows[0].glyphs.back().ch, U'ש');
    float row1 = oy + l.rows[1].y;
    EXPECT_GT(ink(*img, ox, row1, ox + l.rows[1].glyphs[0].advance, row1 + l.line_height), 2);
    EXPECT_EQ(ink(*img, ox + l.rows[1].width + 3, row1, ox + l.wrap_width, row1 + l.line_height), 0);

    // The caret stands at the first word's left edge.
    float caret = ox + l.caret_x();
    EXPECT_GT(img->share_near(int(caret) - 1, int(oy) + 3, int(caret) + 2, int(oy + l.line_height) - 5,
                              rgba(kTheme.accent), 40),
              0.3);

    // The small send control is active; the large one inactive, labelled, in an unfocused box.
    float cy = bottom - 15;
    EXPECT_TRUE(near(img->pixel(int(right - 16 + 6), int(cy + 3)), kTheme.accent, 6));
    float large_bottom = kLarge.y0 + pic.large_height;
    EXPECT_EQ(pic.large_height, 2 * 14 + 2 * (kSize + 2));
    EXPECT_TRUE(near(img->pixel(int(right - 72), int(large_bottom - 28)), kTheme.hover, 2));
    EXPECT_TRUE(near(img->pixel(300, int(kLarge.y0)), kTheme.border, 12));
    EXPECT_GT(img->share_near(int(right - 60), int(large_bottom - 40), int(right - 28), int(large_bottom - 16),
                              rgba(kTheme.text_faint), 30),
              0.02);
}
