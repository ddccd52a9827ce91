// Glyphs made when first asked for: what a new character or size costs the ones already there,
// the fallback faces fontconfig finds, and the sizes zoomed text is rasterised at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <functional>
#include <set>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "gui/fonts.h"
#include "gui/glyph_cache.h"
#include "gui/glyph_slots.h"
#include "support/headless_imgui.h"

namespace {

using gui::Family;
using gui::Fonts;
using gui::GlyphCache;
using gui::GlyphState;

// The coverage of a glyph's pixels in the atlas, read through its texture coordinates.
std::vector<unsigned> ink_of(const ImFontGlyph& g) {
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    int x0 = int(g.U0 * atlas->TexWidth + 0.5f), x1 = int(g.U1 * atlas->TexWidth + 0.5f);
    int y0 = int(g.V0 * atlas->TexHeight + 0.5f), y1 = int(g.V1 * atlas->TexHeight + 0.5f);
    std::vector<unsigned> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back(atlas->TexPixelsRGBA32[y * atlas->TexWidth + x]);
    return out;
}

void settle(testing_support::HeadlessImGui& imgui) {
    imgui.frame([](gui::FrameInput&) {});
}

}  // namespace

TEST(Glyphs, NewCharacterOrSizeLeavesTheOnesThereAlone) {
    testing_support::HeadlessImGui imgui;
    auto& fonts = Fonts::of_current();
    auto& cache = GlyphCache::of_current();
    ImFont* mono = fonts.get(Family::Monospace, 13);
    ASSERT_EQ(mono->FontSize, 13);
    const std::vector<unsigned> a_ink = ink_of(*mono->FindGlyph('A'));
    ASSERT_FALSE(a_ink.empty());
    const std::size_t made = cache.rasterised(), sizes = cache.size_count();

    // One new character: one glyph made, in this size only.
    imgui.frame([&](gui::FrameInput&) { cache.want(mono, "中"); });
    EXPECT_EQ(mono->FindGlyphNoFallback(ImWchar(U'中')), nullptr);  // a placeholder on the asking frame
    settle(imgui);
    EXPECT_NE(mono->FindGlyphNoFallback(ImWchar(U'中')), nullptr);
    EXPECT_EQ(cache.rasterised(), made + 1);

    // One new size: its first glyphs are made, nothing of the others.
    imgui.frame([&](gui::FrameInput&) { fonts.get(Family::Monospace, 17); });
    settle(imgui);
    const std::size_t first_batch = cache.rasterised() - made - 1;
    EXPECT_EQ(cache.size_count(), sizes + 1);
    EXPECT_GT(first_batch, 90u);
    EXPECT_LT(first_batch, 110u);
    EXPECT_EQ(fonts.get(Family::Monospace, 13), mono);

    // Enough large glyphs to make the texture grow: the old glyphs keep their pixels.
    const int height = cache.atlas_height();
    ImFont* large = nullptr;
    imgui.frame([&](gui::FrameInput&) { large = fonts.get(Family::Monospace, 64); });
    std::u32string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 900; ++c) many += c;
    imgui.frame([&](gui::FrameInput&) { cache.want(large = fonts.get(Family::Monospace, 64), many); });
    settle(imgui);
    EXPECT_GT(cache.atlas_height(), height);
    EXPECT_EQ(ink_of(*mono->FindGlyph('A')), a_ink);
    EXPECT_NE(large->FindGlyphNoFallback(ImWchar(0x4E00 + 899)), nullptr);
}

TEST(Glyphs, EveryScriptComesFromSomeFace) {
    testing_support::HeadlessImGui imgui;
    auto& fonts = Fonts::of_current();
    auto& cache = GlyphCache::of_current();
    // Japanese, Korean, Chinese, Braille, a dingbat, an emoji past U+FFFF.
    const char32_t chars[] = {U'あ', U'한', U'中', U'⣿', U'✻', U'😀'};
    for (Family family : {Family::Proportional, Family::Monospace}) {
        fonts.get(family, 14);
        settle(imgui);
        ImFont* font = fonts.get(family, 14);
        ASSERT_EQ(font->FontSize, 14);
        gui::DrawGlyph g;
        imgui.frame([&](gui::FrameInput&) {
            for (char32_t c : chars) EXPECT_EQ(cache.find(font, c, g), GlyphState::Pending);
            EXPECT_EQ(cache.find(font, U'\U0010FFFD', g), GlyphState::Pending);
        });
        settle(imgui);
        for (char32_t c : chars) {
            ASSERT_EQ(cache.find(font, c, g), GlyphState::Ready) << std::hex << unsigned(c);
            EXPECT_TRUE(g.visible);
            EXPECT_GT((g.x1 - g.x0) * (g.y1 - g.y0), 14.0f * 14.0f / 8) << std::hex << unsigned(c);
        }
        // A private character of the last plane is in no face: it is drawn as the replacement mark.
        EXPECT_EQ(cache.find(font, U'\U0010FFFD', g), GlyphState::Missing);
        EXPECT_EQ(cache.find(font, U'\uFFFD', g), GlyphState::Ready);
        EXPECT_FALSE(cache.pending());
    }
}

TEST(Glyphs, MadeOnTheThreadAndAskForARepaint) {
    testing_support::HeadlessImGui imgui;
    auto& fonts = Fonts::of_current();
    auto& cache = GlyphCache::of_current();
    std::atomic<int> repaints{0};
    cache.run_in_background([&] { ++repaints; });
    ImFont* ui = fonts.get(Family::Proportional, 13);
    imgui.frame([&](gui::FrameInput&) { cache.want(ui, "日本語 한국어"); });
    cache.start_asked();  // after the frame, with no other frame to come
    cache.build();        // waits for the thread and takes its glyphs in
    EXPECT_GT(repaints.load(), 0);
    for (char32_t c : {U'日', U'本', U'語', U'한', U'국', U'어'}) EXPECT_NE(ui->FindGlyphNoFallback(ImWchar(c)), nullptr);
    EXPECT_FALSE(cache.pending());
}

TEST(Glyphs, ZoomedTextUsesASmallSetOfSizes) {
    struct Case {
        float asked, made;
    };
    // Sizes the program names (half points) exactly; others at the next step of the ladder.
    const Case cases[] = {{13, 13}, {12.5f, 12.5f}, {10.5f, 10.5f}, {9.75f, 10}, {15.6f, 16}, {2.6f, 6}, {20.8f, 24}, {11.7f, 12}};
    for (const Case& c : cases) EXPECT_EQ(gui::raster_size(c.asked), c.made) << c.asked;

    // 20 clicks of the board's zoom buttons over its whole range.
    std::set<float> made;
    float zoom = 0.2f;
    for (int step = 0; step < 40; ++step) {
        zoom = std::clamp(step < 20 ? zoom * 1.2f : zoom / 1.2f, 0.2f, 1.6f);
        made.insert(gui::raster_size(13 * zoom));
    }
    EXPECT_LE(made.size(), 10u);
}

TEST(Glyphs, ATerminalGlyphIsNoWiderThanItsCells) {
    testing_support::HeadlessImGui imgui;
    auto& fonts = Fonts::of_current();
    auto& cache = GlyphCache::of_current();
    // A glyph wider than the cells it is drawn in is squeezed by the texture, which blurs thin
    // strokes: ש from the Hebrew fallback face was a grey block at 13 points. Hebrew letters
    // take one cell, a CJK character and an emoji two; narrower glyphs keep their width.
    const struct {
        char32_t c;
        float cells;
    } chars[] = {{U'ש', 1}, {U'ת', 1}, {U'ר', 1}, {U'א', 1}, {U'中', 2}, {U'🚀', 2}};
    for (float size : {13.0f, 15.0f, 17.0f}) {
        fonts.get(Family::Monospace, size);
        settle(imgui);
        ImFont* mono = fonts.get(Family::Monospace, size);
        ASSERT_EQ(mono->FontSize, size);
        const float cell = mono->FindGlyph('M')->AdvanceX;
        gui::DrawGlyph g;
        imgui.frame([&](gui::FrameInput&) {
            for (auto [c, cells] : chars) cache.find(mono, c, g, int(cells));
        });
        settle(imgui);
        for (auto [c, cells] : chars) {
            ASSERT_EQ(cache.find(mono, c, g, int(cells)), GlyphState::Ready) << std::hex << unsigned(c);
            EXPECT_LE(g.advance, cells * cell) << size << " " << std::hex << unsigned(c);
            EXPECT_GT(g.advance, (cells - 1) * cell) << size << " " << std::hex << unsigned(c);
            EXPECT_LE(g.x1, cells * cell + 1) << "ink past its cells: " << size << " " << std::hex << unsigned(c);
        }
    }
}

// Where a glyph of the font lies in the atlas: the corner its quads carry.
bool drawn_with(const testing_support::Drawn& drawn, const ImFontGlyph& g) {
    return std::any_of(drawn.vertices.begin(), drawn.vertices.end(),
                       [&](const ImDrawVert& v) { return v.uv.x == g.U0 && v.uv.y == g.V0; });
}

TEST(Glyphs, ImGuiTextDrawsEveryScript) {
    testing_support::HeadlessImGui imgui;
    // Japanese, Korean, Chinese, an emoji, Braille, a dingbat; the last one is in no face.
    const char32_t chars[] = {U'ビ', U'한', U'中', U'🚀', U'⣿', U'✻'};
    const std::string title = "ビ 한 中 🚀 ⣿ ✻ \U0010FFFD";
    auto label = [&] {
        ImGui::Begin("title");
        ImGui::TextUnformatted(title.c_str());
        ImGui::End();
    };
    imgui.frame([&](gui::FrameInput&) { label(); });  // the font lacks them: asked for
    imgui.frame([&](gui::FrameInput&) {
        ImGui::Begin("title");
        const ImFont* font = ImGui::GetFont();
        auto drawn = testing_support::capture(ImGui::GetWindowDrawList(), [&] { ImGui::TextUnformatted(title.c_str()); });
        for (char32_t c : chars) {
            const ImFontGlyph* g = font->FindGlyphNoFallback(gui::imgui_char(c));
            ASSERT_NE(g, nullptr) << std::hex << unsigned(c);
            EXPECT_TRUE(drawn_with(drawn, *g)) << std::hex << unsigned(c);
        }
        // Exactly one replacement mark, for the character no face has.
        const ImFontGlyph* mark = font->FindGlyphNoFallback(0xFFFD);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(std::count_if(drawn.vertices.begin(), drawn.vertices.end(),
                                [&](const ImDrawVert& v) { return v.uv.x == mark->U0 && v.uv.y == mark->V0; }),
                  1);
        // Measured as drawn: the rocket's own advance, not the mark's.
        const ImFontGlyph* rocket = font->FindGlyphNoFallback(gui::imgui_char(U'🚀'));
        EXPECT_FLOAT_EQ(ImGui::CalcTextSize("a🚀").x, ImGui::CalcTextSize("a").x + rocket->AdvanceX);
        ImGui::End();
    });
}

TEST(Glyphs, AGlyphMadeForATerminalServesImGuiTextToo) {
    testing_support::HeadlessImGui imgui;
    auto& cache = GlyphCache::of_current();
    ImFont* mono = Fonts::of_current().get(Family::Monospace, 13);
    gui::DrawGlyph party;
    imgui.frame([&](gui::FrameInput&) { EXPECT_EQ(cache.find(mono, U'🎉', party), GlyphState::Pending); });
    settle(imgui);
    ASSERT_EQ(cache.find(mono, U'🎉', party), GlyphState::Ready);
    const std::size_t made = cache.rasterised();
    imgui.frame([&](gui::FrameInput&) { ImGui::GetForegroundDrawList()->AddText(mono, 13, ImVec2(0, 0), ~0u, "🎉"); });
    settle(imgui);
    const ImFontGlyph* g = mono->FindGlyphNoFallback(gui::imgui_char(U'🎉'));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->U0, party.u0);
    EXPECT_EQ(g->V1, party.v1);
    EXPECT_EQ(cache.rasterised(), made) << "the same glyph, not made again";
}

TEST(Glyphs, ATextFieldKeepsEveryCharacterWhileEdited) {
    testing_support::HeadlessImGui imgui;
    // An emoji, a private-use character, Japanese: ImGui edits 16-bit characters.
    char buf[64] = "a🚀b\xee\x80\x80ビ";
    int frame = 0;
    auto field = [&](gui::FrameInput&) {
        ImGui::Begin("w");
        if (frame++ == 0) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##t", buf, sizeof buf);
        ImGui::End();
    };
    imgui.frames(2, field);
    imgui.push(gui::Event::key_event(GLFW_KEY_END, true, {}));
    imgui.push(gui::Event::key_event(GLFW_KEY_END, false, {}));
    imgui.push(gui::Event::text_event("c"));
    imgui.frames(3, field);
    EXPECT_STREQ(buf, "a🚀b\xee\x80\x80ビc");
    // Typed from an input method, in one frame with other text: all of it goes in, in order,
    // and nothing else gets it.
    imgui.push(gui::Event::text_event("d"));
    imgui.push(gui::Event::text_event("😀\xee\x80\x81"));
    imgui.push(gui::Event::text_event("e"));
    std::string left_over = "unset";
    imgui.frame([&](gui::FrameInput& input) {
        left_over = input.typed_text();
        field(input);
    });
    imgui.frames(2, field);
    EXPECT_STREQ(buf, "a🚀b\xee\x80\x80ビcd😀\xee\x80\x81" "e");
    EXPECT_EQ(left_over, "");
    // Pasted from the clipboard: the same characters, not the replacement mark.
    ImGui::SetClipboardText("🎉\xee\x80\x82");
    imgui.push(gui::Event::key_event(GLFW_KEY_V, true, {.ctrl = true}, U'v'));
    imgui.push(gui::Event::key_event(GLFW_KEY_V, false, {.ctrl = true}, U'v'));
    imgui.frames(3, field);
    EXPECT_STREQ(buf, "a🚀b\xee\x80\x80ビcd😀\xee\x80\x81" "e🎉\xee\x80\x82");
    // Cut short at a character, never inside one: the rocket does not fit in what is left.
    char small[4] = {};
    ImWchar wide[] = {'a', gui::imgui_char(U'🚀'), 0};
    EXPECT_EQ(ImTextStrToUtf8(small, sizeof small, wide, nullptr), 1);
    EXPECT_STREQ(small, "a");
    EXPECT_EQ(ImTextCountUtf8BytesFromStr(wide, nullptr), 5);
}

TEST(Glyphs, TheToolkitsOwnWidgetsDrawEmoji) {
    testing_support::HeadlessImGui imgui;
    const std::string label = "go 🚀";
    char field[32] = "🎉 x";
    struct Widget {
        const char* what;
        std::function<void()> draw;
    };
    const Widget widgets[] = {
        {"button", [&] { ImGui::Button(label.c_str()); }},
        {"menu row", [&] { ImGui::MenuItem(label.c_str()); }},
        {"selectable", [&] { ImGui::Selectable(label.c_str()); }},
        {"checkbox", [&] { bool b = false; ImGui::Checkbox(label.c_str(), &b); }},
        {"input field", [&] { ImGui::InputText("##f", field, sizeof field); }},
        {"hint", [&] { char empty[4] = ""; ImGui::InputTextWithHint("##h", label.c_str(), empty, sizeof empty); }},
    };
    for (const Widget& w : widgets) {
        auto draw = [&] {
            ImGui::Begin("w");
            auto drawn = testing_support::capture(ImGui::GetWindowDrawList(), w.draw);
            ImGui::End();
            return drawn;
        };
        imgui.frame([&](gui::FrameInput&) { draw(); });
        settle(imgui);
        imgui.frame([&](gui::FrameInput&) {
            testing_support::Drawn drawn = draw();
            const ImFont* font = ImGui::GetFont();
            const ImFontGlyph* mark = font->FindGlyphNoFallback(0xFFFD);
            ASSERT_NE(mark, nullptr);
            EXPECT_FALSE(drawn_with(drawn, *mark)) << w.what << " drew the replacement mark";
            const ImFontGlyph* g = font->FindGlyphNoFallback(gui::imgui_char(w.what == std::string("input field") ? U'🎉' : U'🚀'));
            ASSERT_NE(g, nullptr) << w.what;
            EXPECT_TRUE(drawn_with(drawn, *g)) << w.what;
        });
    }
}
