// One window on the test's display shows a small gallery of the painters in each of the nine
// themes in turn; each picture is saved and probed at rectangles the gallery computed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "doors/boot_screen.h"
#include "doors/button.h"
#include "doors/colors.h"
#include "doors/door_logo.h"
#include "doors/primitives.h"
#include "gui/fonts.h"
#include "gui/shell.h"
#include "main/fonts.h"
#include "painters/painters.h"
#include "screenshot/screenshot.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/active_theme.h"
#include "theme/paint.h"

using namespace testing_support;
using theme::ThemeName;

namespace {

// The window size. The full background fill and the image size asserts use it, so every fixed
// coordinate in the gallery must fit inside 900 × 700.
constexpr int kWidth = 900, kHeight = 700;

// Where the gallery put the things the probes look at.
struct Layout {
    // Where ImGui laid out the primary toolbar button, read after drawing so the probe does not
    // depend on how wide each theme's font makes the label.
    gui::Rect primary_button;
    // Where the selected row was laid out, likewise read right after it is drawn.
    gui::Rect selected_row;
};

// The screen rectangle of the last ImGui item; it must be called right after the widget it
// measures.
gui::Rect item_rect() {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return {a.x, a.y, b.x, b.y};
}

// Places the next ImGui widget at an absolute screen position.
void at(float x, float y) { ImGui::SetCursorScreenPos(ImVec2(x, y)); }

// Draws one frame of the gallery for theme t and returns where the measured widgets landed.
// Everything else sits at fixed rectangles that the test's probes repeat; for example, bg is
// probed at (320,190)-(336,215), in the gap between the card and the icons.
Layout draw_gallery(const theme::Theme& t) {
    Layout layout;
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    // Fills the whole window with t.bg behind every panel, so any area left uncovered reads as bg.
    theme::fill_rect(bg, {0, 0, float(kWidth), float(kHeight)}, t.bg);

    gui::begin_panel("top", {0, 0, float(kWidth), 48}, t.panel);
    at(12, 14);
    app::small_icon("⟩", "Show the sidebar", t);
    at(48, 11);
    app::toolbar_button(t, "Terminal", false);
    at(160, 11);
    app::toolbar_button(t, "Claude", true);
    // Measured right after the "Claude" button, so the primary-fill probe looks at that button.
    layout.primary_button = item_rect();
    gui::end_panel();

    gui::begin_panel("card", {16, 64, 316, 330}, t.surface);
    at(31, 72);
    app::menu_item(t, "⎘", "Fork this tab", std::string_view("Super+D"), true, false);
    app::menu_item(t, "✎", "Rename", std::nullopt, false, false);
    app::menu_item(t, "×", "Close tab", std::string_view("Super+W"), true, true);
    app::menu_item(t, "×", "Close project", std::nullopt, false, true);
    at(31, 212);
    // The fixed width of 270 keeps the probe near its right end (x1 − 40 to x1 − 4) inside the
    // row.
    ImGui::Selectable("Selected row", true, 0, ImVec2(270, 24));
    layout.selected_row = item_rect();
    at(31, 246);
    ImGui::Button("Stock button");
    at(31, 280);
    // Static, so the checkbox keeps its state across frames.
    static bool checked = true;
    ImGui::Checkbox("Checkbox", &checked);
    gui::end_panel();

    const char* lines[] = {"square-terminal", "message-square", "app-window", "layout-grid", "layout-dashboard"};
    for (int i = 0; i < 5; ++i) app::line_icon(bg, lines[i], {340.0f + 36 * i, 70, 364.0f + 36 * i, 94}, t.accent);
    const char* pages[] = {"ic-palette", "ic-bot", "ic-bell", "ic-command", "ic-cloud", "ic-download"};
    for (int i = 0; i < 6; ++i)
        app::settings_icon(bg, pages[i], {340.0f + 36 * i, 110, 364.0f + 36 * i, 134}, t.text_dim);
    app::draw_phone(bg, app::Phone::Rotary, {340, 150, 364, 174}, t.text);
    app::draw_phone(bg, app::Phone::Handset, {376, 150, 400, 174}, t.red);
    app::draw_logo(bg, {700, 70, 764, 134});
    app::draw_working_loop(bg, {810, 100}, 28, t.working, 0.3);
    app::draw_tree_icon(bg, {840, 140, 860, 157}, t.attention);

    // The retro primitives look the same in every theme.
    theme::fill_rect(bg, {340, 220, 880, 330}, doors::kFace);
    // Fractional corners on purpose: expect_bevel_pixels checks that they round to the pixels
    // 350..389 × 231..250.
    doors::bevel(bg, {350.4f, 230.6f, 390.2f, 250.5f}, true);
    doors::bevel(bg, {400, 230, 440, 250}, false);
    gui::begin_panel("retro", {455, 225, 545, 260}, doors::kFace);
    doors::button("ok", {460, 230, 535, 253}, "OK", true);
    gui::end_panel();
    // Runs from navy to blue across x 560..860; the test probes an eight-pixel strip at each end.
    doors::gradient(bg, {560, 230, 860, 250}, doors::kNavy, doors::kBlue);
    doors::door_logo(bg, {350, 262, 398, 310});

    // Only retro themes draw the boot screen; in the others, the test expects bg in this area.
    if (t.retro) doors::boot_screen(bg, {16, 345, 884, 690}, 7.0 / 14 + 0.01);
    return layout;
}

// One saved picture and the layout of the frame it was taken from.
struct Shot {
    std::filesystem::path file;
    Layout layout;
};

// Walks through kAllThemeNames one theme at a time: it applies the theme, draws four frames, then
// takes a screenshot. It moves to the next theme only from inside the screenshot callback, and
// after the last theme it closes the window.
class Gallery : public gui::App {
public:
    Gallery(gui::CreationContext& cc, std::filesystem::path folder, std::vector<Shot>& shots)
        : shots_(shots), window_(cc.window), repaint_(cc.repaint), folder_(std::move(folder)) {}

    // Reloads the fonts only when switching between retro and non-retro themes; every path returns
    // false.
    bool before_frame(ImGuiContext* ctx) override {
        if (next_ >= theme::kAllThemeNames.size()) return false;
        bool retro = theme::Theme::of(theme::kAllThemeNames[next_]).retro;
        if (retro != fonts_retro_) {
            entry::load_fonts_for(ctx, retro, "Default", "Default");
            fonts_retro_ = retro;
        }
        return false;
    }

    void ui(ImGuiContext* ctx, gui::FrameInput&) override {
        repaint_->request();
        if (next_ >= theme::kAllThemeNames.size()) {
            window_->close();
            return;
        }
        ThemeName name = theme::kAllThemeNames[next_];
        // Any reported change resets the frame count, so each theme gets its own four frames
        // before its screenshot.
        if (active_.update(ctx, name, 13) != theme::ThemeChange::None) frames_ = 0;
        Layout layout = draw_gallery(active_.theme());
        // A few frames for the new sizes and the retro font to be baked.
        if (++frames_ == 4 && !waiting_) {
            waiting_ = true;
            auto path = folder_ / (std::string(theme::stored_form(name)) + ".png");
            // path and layout are captured by value because the callback runs after this frame. A
            // shot is recorded only when write_image returns false.
            window_->screenshot([this, path, layout](gui::WindowImage image) {
                app::unpremultiply(image.pixels);
                if (!app::write_image(path.string(), image.width, image.height, image.pixels))
                    shots_.push_back({path, layout});
                waiting_ = false;
                // Advances even when no shot was recorded, so the test's count assert reports the
                // missing picture.
                ++next_;
            });
        }
    }

private:
    // Belongs to the test and is filled from the screenshot callback.
    std::vector<Shot>& shots_;
    gui::Window* window_;
    std::shared_ptr<gui::Repaint> repaint_;
    std::filesystem::path folder_;
    theme::ActiveTheme active_;
    // Index in kAllThemeNames of the theme being shown; once it reaches the list's size, the
    // window closes.
    std::size_t next_ = 0;
    int frames_ = 0;
    bool waiting_ = false;
    // Which font set is loaded. It starts false, so the first retro theme triggers a load.
    bool fonts_retro_ = false;
};

// Probes the rectangle r, truncated to whole pixels, through Image::share_near with colour c and
// the given tolerance.
double share(const Image& img, const gui::Rect& r, Rgba c, int tolerance = 2) {
    return img.share_near(int(r.x0), int(r.y0), int(r.x1), int(r.y1), c, tolerance);
}

// Exact pixel checks of the two bevels from draw_gallery, whose colours are the same in every
// theme.
void expect_bevel_pixels(const Image& img, const std::string& theme) {
    // (350.4, 230.6)-(390.2, 250.5) rounds to the pixels 350..389 × 231..250.
    struct Probe {
        int x, y;
        std::uint32_t hex;
    } probes[] = {
        {350, 231, 0xffffff},
        {350, 249, 0xffffff},
        {388, 231, 0xffffff},  // outer left and top
        {389, 231, 0x000000},
        {389, 250, 0x000000},
        {350, 250, 0x000000},  // outer right and bottom
        {351, 232, 0xdfdfdf},
        {387, 232, 0xdfdfdf},
        {351, 248, 0xdfdfdf},  // inner left and top
        {388, 232, 0x808080},
        {388, 249, 0x808080},
        {351, 249, 0x808080},  // inner right and bottom
        {370, 240, 0xc0c0c0},
        {349, 240, 0xc0c0c0},
        {390, 240, 0xc0c0c0},  // face inside and around
        {370, 230, 0xc0c0c0},
        {370, 251, 0xc0c0c0},
        // sunken (400, 230)-(440, 250): dark outer top-left, white outer bottom-right
        {400, 230, 0x808080},
        {439, 249, 0xffffff},
        {401, 231, 0x000000},
        {438, 248, 0xdfdfdf},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(img.pixel(p.x, p.y), rgba(gui::Color::hex(p.hex))) << theme << " at " << p.x << "," << p.y;
}

}  // namespace

TEST(Gallery, EveryThemePaintsItsRolesAndTheRetroPrimitivesPixelExact) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    std::filesystem::path folder = home.root() / "gallery";
    std::vector<Shot> shots;
    gui::ShellResult result =
        run_test_window(kWidth, kHeight, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> {
            return std::make_unique<Gallery>(cc, folder, shots);
        });
    ASSERT_FALSE(result.error) << *result.error;
    // One shot per theme; fewer means a write did not record its picture.
    ASSERT_EQ(shots.size(), theme::kAllThemeNames.size());

    // Copies to look at by eye.
    std::error_code ignored;
    std::filesystem::create_directories("/tmp/quillmesh-gallery", ignored);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        ThemeName name = theme::kAllThemeNames[i];
        std::string label(theme::stored_form(name));
        const theme::Theme t = theme::Theme::of(name);
        const Shot& shot = shots[i];
        std::filesystem::copy_file(shot.file, "/tmp/quillmesh-gallery" / shot.file.filename(),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        auto img = load_png(shot.file);
        ASSERT_TRUE(img) << label;
        ASSERT_EQ(img->width, kWidth);
        ASSERT_EQ(img->height, kHeight);

        // Each role is probed where nothing else is drawn: the gap left of the icons, the right
        // end of the top panel past the buttons, and the bottom of the card below the checkbox.
        EXPECT_GT(share(*img, {320, 190, 336, 215}, rgba(t.bg)), 0.99) << label << ": bg";
        EXPECT_GT(share(*img, {560, 8, 880, 40}, rgba(t.panel)), 0.99) << label << ": panel";
        EXPECT_GT(share(*img, {200, 305, 300, 325}, rgba(t.surface)), 0.99) << label << ": surface";
        const gui::Rect& b = shot.layout.primary_button;
        // The retro primary button is filled with the face grey; the other themes use attention.
        gui::Color primary_fill = t.retro ? doors::kFace : t.attention;
        // The probe is inset from the button's right end and its top and bottom, clear of the
        // label and the edges.
        EXPECT_GT(share(*img, {b.x1 - 9, b.y0 + 8, b.x1 - 3, b.y1 - 8}, rgba(primary_fill)), 0.99)
            << label << ": primary";
        const gui::Rect& row = shot.layout.selected_row;
        theme::Style style = theme::style_for(t, 13);
        // The selection fill may carry alpha, so it is composed over the card's surface colour
        // before comparing.
        EXPECT_GT(share(*img, {row.x1 - 40, row.y0 + 3, row.x1 - 4, row.y1 - 3}, over(style.selection_fill, t.surface)),
                  0.99)
            << label << ": selection";
        // The line icons are thin strokes, so only 3% of the box needs to match the accent, with a
        // wider tolerance of 8.
        EXPECT_GT(share(*img, {340, 70, 364, 94}, rgba(t.accent), 8), 0.03) << label << ": terminal icon in accent";
        EXPECT_GT(share(*img, {560, 232, 568, 248}, rgba(doors::kNavy), 4), 0.99) << label << ": gradient, left";
        EXPECT_GT(share(*img, {852, 232, 860, 248}, rgba(doors::kBlue), 4), 0.99) << label << ": gradient, right";
        expect_bevel_pixels(*img, label);
        if (t.retro)
            EXPECT_GT(share(*img, {560, 346, 620, 349}, rgba(gui::Color::hex(0x1a3f8a)), 4), 0.99) << "boot sky";
        else
            EXPECT_GT(share(*img, {16, 600, 884, 690}, rgba(t.bg)), 0.99) << label << ": no boot screen";
    }
}
