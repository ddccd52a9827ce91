/*
 * Checks on a headless ImGui context that ActiveTheme reports what changed between frames, and
 * that it installs the theme's style and default font size. Each update runs inside a frame; the
 * checks after it read the current theme, the applied name, ImGui's FrameRounding and the body
 * text size.
 */
#include <gtest/gtest.h>

#include "gui/fonts.h"
#include "support/headless_imgui.h"
#include "theme/active_theme.h"

using testing_support::HeadlessImGui;
using theme::ThemeChange;
using theme::ThemeName;

// Steps run in order against one ActiveTheme, so each expected change is measured against the step
// before it.
TEST(ActiveTheme, AppliesOnlyWhenTheNameOrTheSizeChanges) {
    HeadlessImGui imgui;
    theme::ActiveTheme active;
    struct Step {
        ThemeName name;
        float size;
        ThemeChange change;
        float frame_rounding;
    } steps[] = {
        {ThemeName::Doors98, 13, ThemeChange::First, 0},    {ThemeName::Doors98, 13, ThemeChange::None, 0},
        {ThemeName::Doors98, 15, ThemeChange::SizeOnly, 0}, {ThemeName::Dark, 15, ThemeChange::Theme, 5},
        {ThemeName::Light, 12, ThemeChange::Theme, 5},
    };
    for (const Step& s : steps) {
        // The same name and size as last time gives None, and a size-only change gives SizeOnly. A
        // new name gives Theme even when the size changes too, as in the Dark to Light step, where
        // 15 becomes 12.
        imgui.frame([&](gui::FrameInput&) { EXPECT_EQ(active.update(imgui.context(), s.name, s.size), s.change); });
        EXPECT_EQ(active.theme(), theme::Theme::of(s.name));
        EXPECT_EQ(active.applied(), s.name);
        EXPECT_EQ(ImGui::GetStyle().FrameRounding, s.frame_rounding);
        EXPECT_EQ(active.style().text_size.body, s.size);
    }
}

TEST(ActiveTheme, TheBodySizeBecomesTheDefaultFontAndStaysSoAcrossRebuilds) {
    HeadlessImGui imgui;
    theme::ActiveTheme active;
    imgui.frame([&](gui::FrameInput&) { active.update(imgui.context(), ThemeName::Dark, 17); });
    float size_seen = 0;
    // Both frames write size_seen, so the value checked is the one from the second frame after the
    // update.
    imgui.frames(2, [&](gui::FrameInput&) { size_seen = ImGui::GetFont()->FontSize; });
    EXPECT_EQ(size_seen, 17);

    // Another size asked by a painter rebuilds the atlas; the default stays the body size.
    imgui.frame([&](gui::FrameInput&) { gui::Fonts::of_current().get(gui::Family::Monospace, 21); });
    // The default font on the next frame must still be 17, not the 21 the painter just asked for.
    imgui.frame([&](gui::FrameInput&) { size_seen = ImGui::GetFont()->FontSize; });
    EXPECT_EQ(size_seen, 17);
}
