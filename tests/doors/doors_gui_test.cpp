/*
 * Checks the doors drawing routines by running real frames in a headless ImGui and capturing the
 * vertices each call adds to a draw list. Results are read as bounding boxes: of all vertices, of
 * one colour only, or of text glyphs, told apart from shapes by their texture coordinates. Widgets
 * that take input are drawn inside a fixed 400 by 300 undecorated window. Pointer events pushed
 * between frames drive the button through its raised, held and released states.
 */
#include <gtest/gtest.h>

#include "doors/boot_screen.h"
#include "doors/button.h"
#include "doors/door_logo.h"
#include "doors/primitives.h"
#include "support/headless_imgui.h"

using gui::Color;
using testing_support::capture;
using testing_support::Drawn;
using testing_support::HeadlessImGui;

namespace {

// Converts a hex colour to the packed form stored in captured vertices, so the two compare
// directly.
ImU32 col(std::uint32_t hex) { return Color::hex(hex).to_imgui(); }

// The box around only the vertices of one exact colour, which is how each bevel band or logo part
// is located.
ImVec4 bounds_of(const Drawn& d, ImU32 colour) {
    Drawn only;
    for (const ImDrawVert& v : d.vertices)
        if (v.col == colour) only.vertices.push_back(v);
    return only.bounds();
}

// Glyph quads sample the font texture; shapes sample its white pixel.
ImVec4 text_bounds(const Drawn& d) {
    ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    Drawn only;
    for (const ImDrawVert& v : d.vertices)
        if (v.uv.x != white.x || v.uv.y != white.y) only.vertices.push_back(v);
    return only.bounds();
}

// Bounds arrive as x0, y0, x1, y1 in the vector's x, y, z and w.
void expect_box(const ImVec4& got, float x0, float y0, float x1, float y1, const char* what) {
    EXPECT_EQ(got.x, x0) << what;
    EXPECT_EQ(got.y, y0) << what;
    EXPECT_EQ(got.z, x1) << what;
    EXPECT_EQ(got.w, y1) << what;
}

// The window sits at the origin, so window and screen coordinates agree, and is large enough to
// contain the pointer's resting point at 300, 200.
void window(const std::function<void()>& body) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("doors", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
}

}  // namespace

TEST(DoorsGui, BevelCoversExactlyTheRoundedRectangleWithCrispLines) {
    HeadlessImGui imgui;
    Drawn raised, sunken;
    imgui.frame([&](gui::FrameInput&) {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        // The fractional rectangle is snapped to whole pixels first, which is why every expected
        // box below is whole.
        raised = capture(dl, [&] { doors::bevel(dl, {10.4f, 10.6f, 50.2f, 30.5f}, true); });
        sunken = capture(dl, [&] { doors::bevel(dl, {10.4f, 10.6f, 50.2f, 30.5f}, false); });
    });
    ASSERT_EQ(raised.vertices.size(), 8u * 4);  // eight rectangles: no anti-aliasing fringe
    // The pixels 10..49 across and 11..30 down, nothing outside.
    expect_box(raised.bounds(), 10, 11, 50, 31, "whole bevel");
    // Raised: lit (white) on the left and top, black on the right and bottom.
    // Raised: lit (white) on the left and top, black on the right and bottom; the top-right and
    // bottom-left corner pixels are dark.
    expect_box(bounds_of(raised, col(0xffffff)), 10, 11, 49, 30, "raised white");
    // Black reaches the full outer edge on the right and bottom, while white stops one pixel short
    // of it.
    expect_box(bounds_of(raised, col(0x000000)), 10, 11, 50, 31, "raised black");
    expect_box(bounds_of(raised, col(0xdfdfdf)), 11, 12, 48, 29, "raised inner light");
    // Sunken: the outer ring's right and bottom are white, its left and top grey.
    expect_box(bounds_of(sunken, col(0xffffff)), 10, 11, 50, 31, "sunken white");
    expect_box(bounds_of(sunken, col(0x000000)), 11, 12, 48, 29, "sunken inner black");
}

TEST(DoorsGui, GradientIsOneQuadVaryingOnlyAcross) {
    HeadlessImGui imgui;
    Drawn d;
    imgui.frame([&](gui::FrameInput&) {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        d = capture(dl, [&] { doors::gradient(dl, {5, 6, 105, 26}, Color::hex(0x000080), Color::hex(0x1084d0)); });
    });
    ASSERT_EQ(d.vertices.size(), 4u);
    // Two triangles share the 0 to 2 diagonal; corners run clockwise from the top-left, with the
    // left pair in the first colour and the right pair in the second.
    EXPECT_EQ(d.indices, (std::vector<unsigned>{0, 1, 2, 0, 2, 3}));
    const ImVec2 corners[] = {{5, 6}, {105, 6}, {105, 26}, {5, 26}};
    const ImU32 colours[] = {col(0x000080), col(0x1084d0), col(0x1084d0), col(0x000080)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.vertices[i].pos.x, corners[i].x);
        EXPECT_EQ(d.vertices[i].pos.y, corners[i].y);
        EXPECT_EQ(d.vertices[i].col, colours[i]);
    }
}

TEST(DoorsGui, DoorLogoSitsInTheCentredSquareOnItsGrid) {
    HeadlessImGui imgui;
    Drawn d;
    imgui.frame([&](gui::FrameInput&) {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        d = capture(dl, [&] { doors::door_logo(dl, {0, 0, 64, 32}); });  // square x 16..48, u = 2
    });
    // Grid units are 2 pixels from the square's left edge at 16: grid x 3 is 16 + 6 = 22, and grid
    // y 15 is 30.
    expect_box(bounds_of(d, col(0x3a2410)), 22, 2, 42, 30, "frame (3,1)-(13,15)");
    expect_box(bounds_of(d, col(0xfff3c4)), 24, 4, 40, 30, "doorway (4,2)-(12,15)");
}

TEST(DoorsGui, ButtonSinksWhileHeldAndReportsTheClick) {
    HeadlessImGui imgui;
    const gui::Rect r{20, 20, 95, 43};
    Drawn drawn;
    bool clicked = false;
    bool is_default = false;
    auto draw = [&](gui::FrameInput&) {
        window([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // The result is OR-ed in so that a true from one frame is not lost to a later frame's
            // false.
            drawn = capture(dl, [&] { clicked = doors::button("ok", r, "OK", is_default) || clicked; });
        });
    };
    imgui.frames(2, draw);
    Drawn up = drawn;
    expect_box(bounds_of(up, col(0xffffff)), 20, 20, 94, 42, "raised: lit top-left");
    EXPECT_FALSE(clicked);

    imgui.push(gui::Event::pointer_moved(50, 30));
    imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, 50, 30));
    imgui.frames(2, draw);
    Drawn held = drawn;
    expect_box(bounds_of(held, col(0xffffff)), 20, 20, 95, 43, "sunken: lit bottom-right");
    ImVec4 a = text_bounds(up), b = text_bounds(held);
    EXPECT_EQ(b.x - a.x, 1);
    EXPECT_EQ(b.y - a.y, 1);
    EXPECT_FALSE(clicked);

    imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, 50, 30));
    imgui.frames(2, draw);
    EXPECT_TRUE(clicked);

    is_default = true;
    imgui.push(gui::Event::pointer_moved(300, 200));
    imgui.frames(2, draw);
    expect_box(drawn.bounds(), 19, 19, 96, 44, "default: a black ring one pixel out");
}

TEST(DoorsGui, BootScreenPaintsSkyAndTheTrainOfItsMoment) {
    HeadlessImGui imgui;
    const gui::Rect r{0, 0, 800, 600};
    Drawn d;
    auto draw = [&](gui::FrameInput&) {
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        // At 7/14 s plus a little, the train's head is in slot 7.
        d = capture(dl, [&] { doors::boot_screen(dl, r, 7.0 / 14 + 0.01); });
    };
    imgui.frames(2, draw);  // the second frame has the text sizes baked
    ASSERT_GE(d.vertices.size(), 4u);
    const ImU32 top = col(0x1a3f8a), bottom = col(0x6fa8dc);
    // The sky is drawn first, as a gradient: its top two corners take the top colour and its
    // bottom two the bottom colour.
    EXPECT_EQ(d.vertices[0].col, top);
    EXPECT_EQ(d.vertices[1].col, top);
    EXPECT_EQ(d.vertices[2].col, bottom);
    EXPECT_EQ(d.vertices[3].col, bottom);

    // p = 7: slots 2..7 lit, 6 and 7 bright. Slot i spans x 242 + 17i .. +14, y 534..546.
    Drawn band;
    // Only vertices in the strip of train slots are counted, so the sky and the text cannot widen
    // the colour boxes.
    for (const ImDrawVert& v : d.vertices)
        if (v.pos.y >= 534 && v.pos.y <= 546 && v.pos.x >= 242 && v.pos.x <= 558) band.vertices.push_back(v);
    expect_box(bounds_of(band, col(0xe8b54a)), 242 + 17 * 6, 534, 242 + 17 * 7 + 14, 546, "bright head");
    expect_box(bounds_of(band, col(0x4a8ce0)), 242 + 17 * 2, 534, 242 + 17 * 5 + 14, 546, "tail");
}
