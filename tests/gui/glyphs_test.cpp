// Glyphs made when first asked for: what a new character or size costs the ones already there,
// the fallback faces fontconfig finds, and the sizes zoomed text is rasterised at.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

#include <imgui.h>

#include "gui/astral_text.h"
#include "gui/fonts.h"
#include "gui/glyph_cache.h"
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
    // Japanese, Korean, Chinese, Braille, a dingbat, an emoji past U+FFFF (ImGui's text cannot
    // carry it; the terminal draws it by hand).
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

TEST(Glyphs, EmojiInInterfaceTextAreDrawnFromTheCache) {
    testing_support::HeadlessImGui imgui;
    auto& cache = GlyphCache::of_current();
    ImFont* ui = Fonts::of_current().get(Family::Proportional, 13);
    const std::string title = "deploy 🚀 done";
    gui::DrawGlyph rocket;
    imgui.frame([&](gui::FrameInput&) { gui::text_size(ui, 13, title); });  // asks for it
    imgui.frame([&](gui::FrameInput&) {
        ASSERT_EQ(cache.find(ui, U'🚀', rocket), GlyphState::Ready);
        EXPECT_GT(gui::text_size(ui, 13, title).x, gui::text_size(ui, 13, "deploy  done").x + rocket.advance * 0.9f);
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        auto drawn = testing_support::capture(dl, [&] { gui::draw_text(dl, ui, 13, ImVec2(10, 10), 0xFFFFFFFF, title); });
        bool found = false;
        for (const ImDrawVert& v : drawn.vertices) found = found || (v.uv.x == rocket.u0 && v.uv.y == rocket.v0);
        EXPECT_TRUE(found) << "the rocket's own glyph, not the replacement mark";
    });
}
