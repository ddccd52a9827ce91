/*
 * Tests how the entry module picks fonts by name and orders font families, and then, under a
 * headless ImGui, that gui::Fonts and the glyph cache draw the fallback glyphs and build a newly
 * requested size one frame later.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/assets.h"
#include "gui/fonts.h"
#include "gui/glyph_cache.h"
#include "main/fonts.h"
#include "platform/font_lookup.h"
#include "support/headless_imgui.h"

namespace {

bool holds(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

TEST(FontChoice, NamesAreExact) {
    // Exact built-in names give the embedded fonts; the byte counts are compared with the assets.
    EXPECT_EQ(entry::font_choice("Geist")->bytes->size(), gui::geist_regular().size());
    EXPECT_EQ(entry::font_choice("JetBrains Mono")->bytes->size(), gui::jetbrains_mono_regular().size());
    // Case, extra spaces and unknown names give none.
    for (const char* none : {"geist", "Default", "", "Geist ", "jetbrains mono", "Comic"})
        EXPECT_FALSE(entry::font_choice(none)) << none;
}

TEST(FontChoice, SystemNamesNeedTheInstalledFamily) {
    // None of these is installed on a stock Debian machine: they must give none, not a substitute.
    for (const char* name : {"SF Pro", "Helvetica Neue", "Menlo", "SF Mono", "Monaco", "Courier New"}) {
        // A system name must give a font exactly when the platform lookup finds its family, so the
        // check holds on any machine.
        auto found = platform::find_font_family(name);
        EXPECT_EQ(entry::font_choice(name).has_value(), found.has_value()) << name;
    }
    auto avenir = entry::font_choice("Avenir Next");
    // When the family comes from a .ttc collection, the choice must name face 7 within it;
    // otherwise it only has to agree with the lookup.
    if (auto file = platform::find_font_family("Avenir Next"); file && file->path.ends_with(".ttc")) {
        ASSERT_TRUE(avenir);
        EXPECT_EQ(avenir->face, 7);
    } else {
        EXPECT_EQ(avenir.has_value(), file.has_value());
    }
}

TEST(FontSet, FamiliesInOrder) {
    // With "Default" for both, the built-in fonts lead and no chosen-ui font is loaded.
    auto plain = entry::font_set_for(false, "Default", "Default");
    EXPECT_EQ(plain.proportional.front(), "builtin-ui");
    EXPECT_EQ(plain.monospace.front(), "builtin-mono");
    EXPECT_FALSE(plain.fonts.count("chosen-ui"));

    auto chosen = entry::font_set_for(false, "Geist", "JetBrains Mono");
    EXPECT_EQ(chosen.proportional.front(), "chosen-ui");
    EXPECT_EQ(chosen.monospace.front(), "chosen-term");

    // The retro skin shows the pixel font whatever interface font is chosen; the terminal keeps its own.
    auto retro = entry::font_set_for(true, "Geist", "JetBrains Mono");
    EXPECT_EQ(retro.proportional.front(), "doors-pixel");
    EXPECT_FALSE(holds(retro.proportional, "chosen-ui"));
    EXPECT_EQ(retro.monospace.front(), "chosen-term");
    EXPECT_FALSE(holds(retro.monospace, "doors-pixel"));

    // Fallbacks come after the built-in fonts; the monospace fallback only in the monospace family.
    auto index = [](const std::vector<std::string>& list, const std::string& key) {
        // The position of key, or the list's length when key is not there.
        return std::find(list.begin(), list.end(), key) - list.begin();
    };
    EXPECT_GT(index(plain.proportional, "arial-hebrew"), index(plain.proportional, "builtin-ui"));
    EXPECT_GT(index(plain.monospace, "menlo"), index(plain.monospace, "builtin-mono"));
    EXPECT_FALSE(holds(plain.proportional, "menlo"));
}

TEST(FontSet, FallbacksDrawHebrewAndTheWindowSymbols) {
    // The headless context makes Fonts::of_current and GlyphCache::of_current usable without a
    // window.
    testing_support::HeadlessImGui imgui;
    auto& fonts = gui::Fonts::of_current();
    const char32_t needed[] = {U'א', U'ש', U'✻', U'✓', U'⎇', U'⑂', U'⤢', U'⌕', U'─', U'╭', U'█', U'⠋', U'…', U'❯'};
    std::u32string all(std::begin(needed), std::end(needed));
    // Glyphs are asked for inside a frame; the empty frame after it gives the cache time to add
    // them before they are looked up.
    for (gui::Family family : {gui::Family::Proportional, gui::Family::Monospace})
        imgui.frame([&](gui::FrameInput&) { gui::GlyphCache::of_current().want(fonts.get(family, 13.0f), all); });
    imgui.frame([](gui::FrameInput&) {});
    for (gui::Family family : {gui::Family::Proportional, gui::Family::Monospace}) {
        ImFont* font = fonts.get(family, 13.0f);
        ASSERT_NE(font, nullptr);
        for (char32_t c : needed)
            EXPECT_NE(font->FindGlyphNoFallback(ImWchar(c)), nullptr)
                << "U+" << std::hex << unsigned(c) << (family == gui::Family::Proportional ? " ui" : " mono");
    }
}

TEST(FontSet, SizesAskedForAreReadyByTheNextFrame) {
    testing_support::HeadlessImGui imgui;
    auto& fonts = gui::Fonts::of_current();
    ImFont* first = nullptr;
    imgui.frame([&](gui::FrameInput&) { first = fonts.get(gui::Family::Monospace, 17.0f); });
    // The frame that asks for a new size gets the nearest existing one and marks the fonts dirty;
    // the next frame has the exact size and clears the flag.
    EXPECT_NE(first->FontSize, 17.0f);  // the nearest size stands in on the frame that asks
    EXPECT_TRUE(fonts.dirty());
    ImFont* second = nullptr;
    imgui.frame([&](gui::FrameInput&) { second = fonts.get(gui::Family::Monospace, 17.0f); });
    EXPECT_EQ(second->FontSize, 17.0f);
    EXPECT_FALSE(fonts.dirty());
}
