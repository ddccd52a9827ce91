// The floating notice is read wherever it was caused: over the changes window, the settings and
// every dialog with its dimmed backdrop, nothing is drawn on top of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/app_frames.h"
#include "support/draw_probe.h"
#include "theme/theme_name.h"

namespace {

using testing_support::topmost_colour;

// The notice's box as drawn in the last frame: around its fill on the foreground list, the
// anti-aliased edge's half pixel given back.
std::optional<ImVec4> drawn_notice(const ImDrawData& data, ImU32 fill) {
    std::optional<ImVec4> box;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        if (!list._OwnerName || std::string_view(list._OwnerName) != "##Foreground") continue;
        for (const ImDrawVert& v : list.VtxBuffer) {
            if (v.col != fill) continue;
            if (!box) box = ImVec4(v.pos.x, v.pos.y, v.pos.x, v.pos.y);
            box->x = std::min(box->x, v.pos.x - 0.5f);
            box->y = std::min(box->y, v.pos.y - 0.5f);
            box->z = std::max(box->z, v.pos.x + 0.5f);
            box->w = std::max(box->w, v.pos.y + 0.5f);
        }
    }
    return box;
}

TEST(Notice, NothingIsDrawnOverIt) {
    struct Case {
        const char* what;
        std::function<void(app::Quillmesh&)> open;
    } cases[] = {
        {"the changes window", [](app::Quillmesh& q) { q.open_changes(0); }},
        {"the settings", [](app::Quillmesh& q) { q.settings_open = true; }},
        {"the quit dialog", [](app::Quillmesh& q) { q.quit_dialog = true; }},
        {"the close-project dialog", [](app::Quillmesh& q) { q.close_project_dialog = 0; }},
        {"the palette", [](app::Quillmesh& q) { q.palette.toggle(); }},
    };
    for (const auto& c : cases) {
        testing_support::AppFrames f;  // 1440 × 900
        f.project_with({app::TabKind::Shell, app::TabKind::Claude});
        f.frames(2);
        c.open(*f.q);
        f.frames(2);
        f.q->show_notice("Nothing could open /tmp/site/notes.md (xdg-open found no program for it). Open it yourself.");
        f.frames(2);
        ASSERT_TRUE(f.q->notice) << c.what;
        const ImU32 hover = f.q->theme().hover.to_imgui();
        const std::optional<ImVec4> box = drawn_notice(*f.imgui.draw_data(), hover);
        ASSERT_TRUE(box) << c.what;
        // The middle of its top margin, above the text.
        EXPECT_EQ(topmost_colour(*f.imgui.draw_data(), ImVec2((box->x + box->z) / 2, box->y + 5)), hover) << c.what;
    }
}

// A long notice, in a small window and at the default size, with and without the taskbar: from
// the first frame it shows, all of it is inside the window and above the taskbar, its bottom edge
// where a one-line notice's is.
TEST(Notice, ALongOneGrowsUpwardInsideTheWindowAboveTheTaskbar) {
    const std::string path = "/home/sam/projects/" + std::string(120, 'a') + "/src/components/settings/panel.tsx";
    ASSERT_GE(path.size(), 170u);
    const std::string texts[] = {
        "Nothing could open " + path + " (xdg-open found no program for it). Open it yourself.",
        "Quillmesh is waiting for your keyring to give it the OpenAI key. If it asks to be unlocked, unlock it: the "
        "call then starts, or the Voice call page opens if no key is stored.",
    };
    for (const ImVec2 window : {ImVec2(760, 480), ImVec2(1440, 900)})
        for (const theme::ThemeName skin : {theme::ThemeName::Dark, theme::ThemeName::Doors98}) {
            testing_support::AppFrames f(true, window.x, window.y);
            f.q->settings.theme = skin;
            f.q->settings.doors_boot = false;
            f.project_with({app::TabKind::Shell});
            f.frames(2);
            const float floor = skin == theme::ThemeName::Doors98 ? window.y - 32 : window.y;
            const ImU32 hover = f.q->theme().hover.to_imgui();
            f.q->show_notice("Saved.");
            f.frames(1);
            const std::optional<ImVec4> one_line = drawn_notice(*f.imgui.draw_data(), hover);
            ASSERT_TRUE(one_line);
            for (const std::string& text : texts) {
                SCOPED_TRACE(testing::Message() << window.x << "×" << window.y << " " << int(skin) << " " << text);
                f.q->show_notice(text);
                f.frames(1);
                const std::optional<ImVec4> box = drawn_notice(*f.imgui.draw_data(), hover);
                ASSERT_TRUE(box);
                EXPECT_GT(box->w - box->y, 1.5f * (one_line->w - one_line->y));  // several lines
                EXPECT_GE(box->x, 0);
                EXPECT_GE(box->y, 0);
                EXPECT_LE(box->z, window.x);
                EXPECT_LE(box->w, floor);
                EXPECT_FLOAT_EQ(box->w, one_line->w);
            }
        }
}

}  // namespace
