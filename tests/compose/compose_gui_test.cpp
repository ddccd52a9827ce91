#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "compose/compose.h"
#include "gui/fonts.h"
#include "gui/repaint.h"
#include "support/headless_imgui.h"
#include "theme/theme.h"

using compose::Compose;
using compose::Outcome;
using gui::Color;
using gui::Event;
using testing_support::HeadlessImGui;

namespace {

const theme::Theme kTheme = theme::Theme::of(theme::ThemeName::Dark);

// A pane-sized window holding one box at (100, 100), 400 wide, font 16: the text starts at
// (110, 107), rows are 18 apart and the wrap width is 354. ImGui rounds the pointer to whole pixels.
struct BoxFrame {
    HeadlessImGui imgui{800, 600};
    Compose box;
    compose::ShowArgs args{.theme = kTheme,
                           .focused = true,
                           .placeholder = "Write here",
                           .id = "compose7",
                           .left = 100,
                           .top = 100,
                           .width = 400,
                           .font_size = 16,
                           .now = 5.0};
    compose::Shown shown;
    std::vector<Outcome> outcomes;

    void frame() {
        imgui.frame([&](gui::FrameInput& in) {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({800, 600});
            ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
            shown = box.show(args);
            ImGui::End();
            // The frame routes keys after drawing.
            Outcome out = box.handle_input(in);
            if (out.kind != Outcome::Kind::None) outcomes.push_back(out);
        });
    }
    // Press and release; returns what the box reported on the press.
    compose::Shown click(float x, float y) {
        imgui.push(Event::pointer_moved(x, y));
        imgui.push(Event::pointer_button(gui::PointerButton::Primary, true, x, y));
        imgui.push(Event::pointer_button(gui::PointerButton::Primary, false, x, y));
        frame();
        compose::Shown on_press = shown;
        frame();
        return on_press;
    }

    // Vertices painted in `color` inside the text area (off the outline and the send control).
    std::vector<ImVec2> text_area_vertices(Color color) const {
        std::vector<ImVec2> out;
        ImU32 col = color.to_imgui();
        float bottom = 100 + shown.height;
        const ImDrawData* data = imgui.draw_data();
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (v.col == col && v.pos.x > 104 && v.pos.x < 416 && v.pos.y > 104 && v.pos.y < bottom - 4)
                    out.push_back(v.pos);
        return out;
    }
};

}  // namespace

TEST(ComposeBox, TypingThroughTheInputLayerAndSending) {
    BoxFrame f;
    f.imgui.push(Event::text_event("של"));
    f.imgui.push(Event::text_event("ום"));
    f.imgui.push(Event::key_event(GLFW_KEY_ENTER, true, {.shift = true}));
    f.imgui.push(Event::key_event(GLFW_KEY_ENTER, false, {.shift = true}));
    f.imgui.push(Event::text_event("ok"));
    f.imgui.push(Event::key_event(GLFW_KEY_ENTER, true, {}));
    for (int i = 0; i < 3; ++i) f.frame();
    ASSERT_EQ(f.outcomes.size(), 1u);
    EXPECT_EQ(f.outcomes[0].kind, Outcome::Kind::Send);
    EXPECT_EQ(f.outcomes[0].text, "שלום\nok");
    EXPECT_TRUE(f.box.text.empty());
    EXPECT_EQ(f.box.cursor, 0u);
}

TEST(ComposeBox, ClicksPlaceTheCursorOnLeftToRightAndRightToLeftRows) {
    BoxFrame f;
    f.box.set_text("ab\nשלום");  // the Hebrew row ends at x = 110 + 354
    f.frame();
    struct Case {
        const char* name;
        float x, y;
        std::size_t cursor;
    } cases[] = {
        {"left of the Hebrew row: the line's end", 110, 130, 7},
        {"its right edge: the line's start", 463, 130, 3},
        {"left of the first row", 110, 112, 0},
        {"outside the box nothing changes", 90, 112, 0},
    };
    for (const auto& c : cases) {
        compose::Shown pressed = f.click(c.x, c.y);
        EXPECT_EQ(f.box.cursor, c.cursor) << c.name;
        EXPECT_EQ(pressed.clicked, c.x >= 100) << c.name;
        if (pressed.clicked) {
            EXPECT_EQ(std::pair(pressed.click_x, pressed.click_y), std::pair(c.x, c.y)) << c.name;
        }
    }
    EXPECT_TRUE(f.click(300, 112).clicked);
    EXPECT_EQ(f.box.cursor, 2u) << "right of the first row: its end";
    EXPECT_FALSE(f.click(300, 90).clicked);
}

TEST(ComposeBox, CaretOnlyWithTheFocusAndInItsOnPhase) {
    BoxFrame f;
    f.box.set_text("ab");
    auto repaint = std::make_shared<gui::Repaint>();
    f.args.repaint = repaint.get();

    f.args.focused = false;
    f.frame();
    EXPECT_TRUE(f.text_area_vertices(kTheme.accent).empty());
    EXPECT_EQ(f.box.blink_since, 0.0);
    EXPECT_EQ(repaint->next_frame(), gui::Repaint::Clock::time_point::max());

    f.args.focused = true;
    f.frame();
    EXPECT_EQ(f.box.blink_since, 5.0);
    auto caret = f.text_area_vertices(kTheme.accent);
    ASSERT_EQ(caret.size(), 4u);  // one rectangle
    EXPECT_GT(caret[0].x, 112);   // behind "ab"
    EXPECT_NE(repaint->next_frame(), gui::Repaint::Clock::time_point::max());

    f.args.now = 5.45;  // in the off phase
    f.frame();
    EXPECT_TRUE(f.text_area_vertices(kTheme.accent).empty());

    // Ten seconds without a key: the caret stays on and asks for no more frames.
    repaint->frame_started();
    f.args.now = 15.45;
    f.frame();
    EXPECT_EQ(f.text_area_vertices(kTheme.accent).size(), 4u);
    EXPECT_EQ(repaint->next_frame(), gui::Repaint::Clock::time_point::max());

    // A key starts the blinking again.
    gui::FrameInput typed;
    typed.events.push_back(gui::Event::text_event("c"));
    f.box.handle_input(typed);
    f.args.now = 16;
    f.frame();
    EXPECT_EQ(f.box.blink_since, 16.0);
    EXPECT_NE(repaint->next_frame(), gui::Repaint::Clock::time_point::max());
}

TEST(ComposeBox, EmptyBoxesShowThePlaceholderAtTheirReadingSide) {
    BoxFrame f;
    f.args.focused = false;
    f.frame();
    EXPECT_FLOAT_EQ(f.shown.height, 2 * 7 + 18);
    auto faint = f.text_area_vertices(kTheme.text_faint);
    ASSERT_FALSE(faint.empty());
    EXPECT_LT(faint.front().x, 120);

    f.box.large = true;
    f.args.placeholder = "כתבו כאן";
    f.frame();
    f.frame();  // its Hebrew glyphs, asked for by the first frame, are in
    EXPECT_FLOAT_EQ(f.shown.height, 2 * 14 + 2 * 18);
    faint = f.text_area_vertices(kTheme.text_faint);
    ASSERT_FALSE(faint.empty());
    float leftmost = 1e9f, rightmost = 0;
    for (ImVec2 v : faint) leftmost = std::min(leftmost, v.x), rightmost = std::max(rightmost, v.x);
    float wrap_right = 116 + (400 - 32 - 84);
    EXPECT_GT(leftmost, wrap_right - 90);
    EXPECT_NEAR(rightmost, wrap_right, 3);

    f.box.set_text("x");
    f.frame();
    EXPECT_TRUE(f.text_area_vertices(kTheme.text_faint).empty());
}

TEST(ComposeBox, AHebrewHintReadsFromTheRight) {
    BoxFrame f;
    f.args.focused = false;
    f.args.placeholder = "Write · אב";
    for (int i = 0; i < 3; ++i) f.frame();  // glyphs asked for in a frame are baked for the next
    ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, 16);
    ASSERT_NE(font, nullptr);
    // Where a glyph was painted: the vertex carrying its atlas corner.
    auto x_of = [&](char32_t c) {
        const ImFontGlyph* g = font->FindGlyphNoFallback(ImWchar(c));
        float x = -1;
        const ImDrawData* data = f.imgui.draw_data();
        for (int i = 0; g && i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (v.uv.x == g->U0 && v.uv.y == g->V0 && v.col == kTheme.text_faint.to_imgui()) x = v.pos.x;
        return x;
    };
    float alef = x_of(U'א'), bet = x_of(U'ב');
    ASSERT_GT(alef, 0);
    ASSERT_GT(bet, 0);
    EXPECT_GT(alef, bet);  // the first letter stands on the right
    EXPECT_GT(bet, x_of(U'W'));
}
