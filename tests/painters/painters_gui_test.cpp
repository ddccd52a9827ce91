/*
 * Drives the app's painters through a headless ImGui and checks what they put on the draw list:
 * fill and ink colours, item sizes, bounds, and whether clicks register. Painted runs one frame
 * per call inside a fixed, undecorated, backgroundless 600×400 window at the origin and keeps only
 * the vertices that frame added, so each expectation refers to the last frame drawn. Pointer input
 * is queued with hover or click before frames run, and the painters see it only in the frames that
 * follow. Where a case needs clean input state it gets its own HeadlessImGui.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "painters/painters.h"
#include "support/headless_imgui.h"
#include "theme/paint.h"

using gui::Color;
using testing_support::capture;
using testing_support::Drawn;
using testing_support::HeadlessImGui;
using theme::Theme;
using theme::ThemeName;

namespace {

// Packs a hex colour the way captured vertices store it, so expected colours compare directly with
// ImDrawVert::col.
ImU32 col(std::uint32_t hex) { return Color::hex(hex).to_imgui(); }

// Draws `body` in a window at the top-left corner and keeps what it added to the window's list.
class Painted {
public:
    // Fixing position and size puts items at known coordinates, which is why the tests hover and
    // click at fixed points such as (20, 13); NoBackground keeps the window from adding a fill of
    // its own, so the first captured vertex belongs to the painter. Each call replaces drawn.
    void frame(HeadlessImGui& imgui, const std::function<void(ImDrawList*)>& body) {
        imgui.frame([&](gui::FrameInput&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 400));
            ImGui::Begin("painters", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            drawn = capture(dl, [&] { body(dl); });
            ImGui::End();
        });
    }
    // Only the last of the n frames survives in drawn; the earlier ones let queued input and hover
    // state settle.
    void frames(HeadlessImGui& imgui, const std::function<void(ImDrawList*)>& body, int n) {
        for (int i = 0; i < n; ++i) frame(imgui, body);
    }
    Drawn drawn;
};

// Only queues the move; it takes effect in the next frame drawn.
void hover(HeadlessImGui& imgui, float x, float y) { imgui.push(gui::Event::pointer_moved(x, y)); }

// Presses and releases at (x, y) and draws until ImGui has seen both.
void click(HeadlessImGui& imgui, Painted& p, const std::function<void(ImDrawList*)>& draw, float x, float y) {
    // Moving first makes the press land on an item that is already under the pointer; all three
    // events are queued before any frame runs.
    imgui.push(gui::Event::pointer_moved(x, y));
    imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, x, y));
    imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, x, y));
    p.frames(imgui, draw, 3);
}

// Order matters: vertex i of a is compared with vertex i of b, positions within 0.001 px and
// colours exactly, and differing counts fail at once.
bool same_vertices(const Drawn& a, const Drawn& b) {
    if (a.vertices.size() != b.vertices.size()) return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        const ImDrawVert &p = a.vertices[i], &q = b.vertices[i];
        if (std::abs(p.pos.x - q.pos.x) > 1e-3f || std::abs(p.pos.y - q.pos.y) > 1e-3f || p.col != q.col) return false;
    }
    return true;
}

}  // namespace

// Covers a primary and a secondary button in Dark, hovered and not, plus a primary one in the
// retro theme; each case checks the fill, that the ink appears, the size and the click.
TEST(PaintersGui, ToolbarButtonFillsByKindAndHover) {
    const Theme dark = Theme::of(ThemeName::Dark);
    const Theme retro = Theme::of(ThemeName::Doors98);
    struct Case {
        const Theme* theme;
        bool primary;
        bool hovered;
        ImU32 fill;
        ImU32 ink;
    } cases[] = {
        {&dark, true, false, col(0xe8b54a), col(0x1a1202)},
        // attention × 1.1 per channel: e8 → 255 (capped), b5 → 199, 4a → 81
        {&dark, true, true, IM_COL32(255, 199, 81, 255), col(0x1a1202)},
        {&dark, false, false, col(0x1a1a1a), col(0xa0a0a0)},
        {&dark, false, true, col(0x262626), col(0xf5f5f5)},
        {&retro, true, false, col(0xc0c0c0), col(0x000000)},  // primary looks like every retro button
    };
    for (const Case& c : cases) {
        HeadlessImGui imgui;
        Painted p;
        bool clicked = false;
        ImVec2 size;
        auto draw = [&](ImDrawList*) {
            // The call comes before || so the button is drawn every frame even after a click, and
            // OR-ing keeps a click from an earlier frame since each call reports only its own
            // frame.
            clicked = app::toolbar_button(*c.theme, "Claude", c.primary) || clicked;
            size = ImGui::GetItemRectSize();
        };
        // (20, 13) falls on the button, as the click below shows; hovering alone must leave
        // clicked false.
        if (c.hovered) hover(imgui, 20, 13);
        p.frames(imgui, draw, 2);
        ASSERT_FALSE(p.drawn.empty());
        // The first vertex is the button's own fill because the window draws no background.
        EXPECT_EQ(p.drawn.vertices.front().col, c.fill) << c.primary << c.hovered;
        EXPECT_TRUE(p.drawn.colours().count(c.ink)) << c.primary << c.hovered;
        // Width is the label's extent at 12.5 px plus 34 px of padding; the height is a fixed 26
        // whatever the label.
        EXPECT_EQ(size.x, theme::text_extent("Claude", 12.5f).x + 34);
        EXPECT_EQ(size.y, 26);
        EXPECT_FALSE(clicked);
        click(imgui, p, draw, 20, 13);
        EXPECT_TRUE(clicked);
    }
}

TEST(PaintersGui, DisabledMenuItemIsDimmedAndNeverClicks) {
    const Theme t = Theme::of(ThemeName::Dark);
    for (bool danger : {false, true}) {
        HeadlessImGui imgui;
        Painted p;
        bool clicked = false;
        auto draw = [&](ImDrawList*) {
            // The fifth argument false disables the row, so its result must stay false through a
            // full press and release.
            clicked = app::menu_item(t, "×", "Close tab", std::string_view("Super+W"), false, danger) || clicked;
        };
        click(imgui, p, draw, 100, 15);
        EXPECT_FALSE(clicked);
        const ImU32 dimmed = t.text_faint.scaled(0.7f).to_imgui();  // (75, 75, 75, 179) premultiplied
        // Pinning the scaled value makes a theme change fail here, with the numbers, rather than
        // only as a missing colour below.
        EXPECT_EQ(t.text_faint.scaled(0.7f), Color::premultiplied(75, 75, 75, 179));
        std::set<ImU32> colours = p.drawn.colours();
        // 0x262626 is the Dark hover fill seen on the hovered secondary toolbar button above; a
        // disabled row under the pointer must not get it.
        EXPECT_FALSE(colours.count(col(0x262626))) << "no hover fill";
        EXPECT_TRUE(colours.count(dimmed));
        // A set holds each colour at most once, so count is 0 or 1: the red appears only on the
        // danger row, even while disabled.
        EXPECT_EQ(colours.count(col(0xef4444)), danger ? 1u : 0u) << "a danger row keeps its red glyph";
    }
}

// In Light, a hovered enabled row starts with the 0xe8e8eb highlight and is 270 by 30; no shortcut
// is passed here.
TEST(PaintersGui, EnabledMenuItemHighlightsOnHoverAndClicks) {
    const Theme t = Theme::of(ThemeName::Light);
    HeadlessImGui imgui;
    Painted p;
    bool clicked = false;
    ImVec2 size;
    auto draw = [&](ImDrawList*) {
        clicked = app::menu_item(t, "⎘", "Fork", std::nullopt, true, false) || clicked;
        size = ImGui::GetItemRectSize();
    };
    hover(imgui, 100, 15);
    p.frames(imgui, draw, 2);
    EXPECT_EQ(p.drawn.vertices.front().col, col(0xe8e8eb));
    EXPECT_EQ(size.x, 270);
    EXPECT_EQ(size.y, 30);
    click(imgui, p, draw, 100, 15);
    EXPECT_TRUE(clicked);
}

TEST(PaintersGui, LineIconsDrawOnlyTheirOwnNamesInsideTheirSquare) {
    HeadlessImGui imgui;
    Painted p;
    const gui::Rect r{100, 50, 114, 64};
    for (const char* name : {"square-terminal", "message-square", "app-window", "layout-grid", "layout-dashboard"}) {
        p.frame(imgui, [&](ImDrawList* dl) { app::line_icon(dl, name, r, Color::hex(0x38bdf8)); });
        ASSERT_FALSE(p.drawn.empty()) << name;
        // Exactly two colours: the stroke colour and the same colour with its alpha byte cleared,
        // the transparent fringe ImGui's anti-aliased strokes add.
        EXPECT_EQ(p.drawn.colours(), (std::set<ImU32>{col(0x38bdf8), col(0x38bdf8) & 0x00ffffff})) << name;
        ImVec4 b = p.drawn.bounds();
        // One pixel of slack on each side of the 14-by-14 square allows for that fringe.
        EXPECT_GE(b.x, r.x0 - 1) << name;
        EXPECT_GE(b.y, r.y0 - 1) << name;
        EXPECT_LE(b.z, r.x1 + 1) << name;
        EXPECT_LE(b.w, r.y1 + 1) << name;
    }
    // Names must match exactly: an empty name, a settings-icon name, a different case and a
    // trailing space all draw nothing.
    for (const char* name : {"", "ic-palette", "Square-Terminal", "layout-grid "}) {
        p.frame(imgui, [&](ImDrawList* dl) { app::line_icon(dl, name, r, Color::hex(0xffffff)); });
        EXPECT_TRUE(p.drawn.empty()) << name;
    }
}

TEST(PaintersGui, WorkingLoopRepeatsEveryLapAndFadesItsTail) {
    HeadlessImGui imgui;
    Painted p;
    const Color working = Color::hex(0xf0883e);
    // Returns a copy of drawn, so two calls can be compared after the next frame overwrites it.
    auto loop_at = [&](double t, Color c) {
        p.frame(imgui, [&](ImDrawList* dl) { app::draw_working_loop(dl, {200, 100}, 14, c, t); });
        return p.drawn;
    };
    // The loop repeats every 1.3 s: 0 and 1.3 draw the same vertices, as do 0.4 and 0.4 + 2.6,
    // while 0 and 0.4 differ.
    EXPECT_TRUE(same_vertices(loop_at(0, working), loop_at(1.3, working)));
    EXPECT_TRUE(same_vertices(loop_at(0.4, working), loop_at(0.4 + 2 * 1.3, working)));
    EXPECT_FALSE(same_vertices(loop_at(0, working), loop_at(0.4, working)));

    Drawn d = loop_at(0.2, working);
    std::set<ImU32> colours = d.colours();
    // At 0.2 s the track uses the colour at 22 %, the head at full strength and the tail's end at
    // 1/16, that is 1 − 15/16.
    EXPECT_TRUE(colours.count(working.scaled(0.22f).to_imgui())) << "the track";
    EXPECT_TRUE(colours.count(working.to_imgui())) << "the head";
    EXPECT_TRUE(colours.count(working.scaled(1.0f - 15.0f / 16).to_imgui())) << "the tail's end";
    ImVec4 b = d.bounds();
    EXPECT_NEAR(b.x, 200 - 7, 1.5);  // h = 7 on each side, plus the line's half width
    EXPECT_NEAR(b.z, 200 + 7, 1.5);

    // A transparent colour leaves no track (and nothing at all).
    EXPECT_TRUE(loop_at(0.2, Color::transparent()).empty());
}

TEST(PaintersGui, TreeIconIsFourStrokesWithADimmedTrunk) {
    HeadlessImGui imgui;
    Painted p;
    const Color k = Color::hex(0xa0a0a0);
    p.frame(imgui, [&](ImDrawList* dl) { app::draw_tree_icon(dl, {40, 40, 60, 57}, k); });
    std::set<ImU32> colours = p.drawn.colours();
    EXPECT_TRUE(colours.count(k.to_imgui()));
    // The trunk uses the colour scaled by 0.6, beside the strokes at full strength.
    EXPECT_TRUE(colours.count(k.scaled(0.6f).to_imgui()));
    ImVec4 b = p.drawn.bounds();  // centre (50, 48.5): x from 45 to 55, y from 44.5 to 52.5, plus the strokes
    EXPECT_NEAR(b.x, 45, 1.5);
    EXPECT_NEAR(b.z, 55, 1.5);
    EXPECT_NEAR(b.y, 44.5, 1.5);
    EXPECT_NEAR(b.w, 52.5, 1.5);
}

TEST(PaintersGui, SmallIconIsAtLeastTwentySquareAndShowsItsHoverText) {
    const Theme t = Theme::of(ThemeName::Forest);
    HeadlessImGui imgui;
    Painted p;
    bool clicked = false;
    bool tooltip = false;
    auto draw = [&](ImDrawList*) {
        // OR-ing keeps an earlier frame's click, as in the toolbar test.
        clicked = app::small_icon("⟩", "Show the sidebar (Super+B)", t) || clicked;
        // Checked inside draw, so the 20-pixel minimum must hold on every frame, not only the
        // last.
        ImVec2 size = ImGui::GetItemRectSize();
        EXPECT_GE(size.x, 20);
        EXPECT_GE(size.y, 20);
        // "##Tooltip_00" is the name ImGui gives its first tooltip window, and Active is true only
        // for a window begun in the current frame, so tooltip reflects the last frame drawn.
        ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        tooltip = tip && tip->Active;
    };
    hover(imgui, 10, 10);
    p.frames(imgui, draw, 3);
    EXPECT_TRUE(tooltip);
    // The glyph is drawn in the Forest theme's text_dim.
    EXPECT_TRUE(p.drawn.colours().count(t.text_dim.to_imgui()));
    click(imgui, p, draw, 10, 10);
    EXPECT_TRUE(clicked);
}

TEST(PaintersGui, PhonesSettingsIconsAndLogoDrawInTheirRectangle) {
    HeadlessImGui imgui;
    Painted p;
    const gui::Rect r{300, 100, 320, 120};
    // An ASSERT inside the lambda returns only from the lambda, so an empty drawing skips its
    // bound checks while the loops go on.
    auto inside = [&](const Drawn& d, const char* what) {
        ASSERT_FALSE(d.empty()) << what;
        ImVec4 b = d.bounds();
        EXPECT_GE(b.x, r.x0 - 1) << what;
        EXPECT_GE(b.y, r.y0 - 1) << what;
        EXPECT_LE(b.z, r.x1 + 1) << what;
        EXPECT_LE(b.w, r.y1 + 1) << what;
    };
    for (app::Phone phone : {app::Phone::Rotary, app::Phone::Handset}) {
        p.frame(imgui, [&](ImDrawList* dl) { app::draw_phone(dl, phone, r, Color::hex(0xffffff)); });
        inside(p.drawn, "phone");
    }
    for (const char* name : {"ic-palette", "ic-bot", "ic-bell", "ic-command", "ic-cloud", "ic-download"}) {
        p.frame(imgui, [&](ImDrawList* dl) { app::settings_icon(dl, name, r, Color::hex(0xffffff)); });
        inside(p.drawn, name);
    }
    // settings_icon does not draw line-icon names, just as line_icon drew nothing for "ic-palette"
    // above.
    p.frame(imgui, [&](ImDrawList* dl) { app::settings_icon(dl, "square-terminal", r, Color::hex(0xffffff)); });
    EXPECT_TRUE(p.drawn.empty());
    // The logo takes no colour and must still fit the 20-by-20 square.
    p.frame(imgui, [&](ImDrawList* dl) { app::draw_logo(dl, r); });
    inside(p.drawn, "logo");
}
