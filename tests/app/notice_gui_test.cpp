// The floating notice is read wherever it was caused: over the changes window, the settings and
// every dialog with its dimmed backdrop, nothing is drawn on top of it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/app_frames.h"

namespace {

// The colour of the last triangle drawn over `p`, as a pixel probe would find it on the screen:
// every draw list in order, each within its clip rectangle; fully transparent fringes skipped.
std::optional<ImU32> topmost_colour(const ImDrawData& data, ImVec2 p) {
    const auto side = [](ImVec2 a, ImVec2 b, ImVec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    std::optional<ImU32> top;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const ImVec4& clip = cmd.ClipRect;
            if (cmd.UserCallback || p.x < clip.x || p.y < clip.y || p.x >= clip.z || p.y >= clip.w) continue;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawVert* v[3];
                for (int k = 0; k < 3; ++k) v[k] = &list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i) + k])];
                if ((v[0]->col >> IM_COL32_A_SHIFT) == 0 && (v[1]->col >> IM_COL32_A_SHIFT) == 0) continue;
                const float d1 = side(v[0]->pos, v[1]->pos, p), d2 = side(v[1]->pos, v[2]->pos, p),
                            d3 = side(v[2]->pos, v[0]->pos, p);
                const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(negative && positive)) top = v[0]->col;
            }
        }
    }
    return top;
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
        // The middle of its top margin, above the text: (720 − 200 + 210, 900 − 56 + 5).
        const ImU32 hover = f.q->theme().hover.to_imgui();
        EXPECT_EQ(topmost_colour(*f.imgui.draw_data(), ImVec2(730, 849)), hover) << c.what;
    }
}

}  // namespace
