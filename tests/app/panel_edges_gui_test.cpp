// The side panels' edges in whole frames: each takes a press anywhere on its grip, 6 px centred on
// the edge and so half over what lies beyond it, in the tabs and on the board, and shows its 1-px
// line over both panels.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/panel_layout.h"
#include "support/app_frames.h"
#include "support/draw_probe.h"

using gui::Event;
using gui::PointerButton;

namespace {

struct Window {
    float width, height;
};

struct Edge {
    const char* what;
    std::optional<gui::Rect> app::PanelRects::*panel;
    float app::Quillmesh::*width;
    float start;
};

constexpr Edge kSidebar{"sidebar", &app::PanelRects::sidebar, &app::Quillmesh::sidebar_width, app::kSidebarStart};
constexpr Edge kExplorer{"explorer", &app::PanelRects::explorer, &app::Quillmesh::explorer_width, app::kExplorerStart};

// A press at x, a drag 30 px to the right, a release; the pointer then stays where it was let go.
void drag(testing_support::AppFrames& f, float x, float y) {
    f.imgui.push(Event::pointer_moved(x, y));
    f.imgui.push(Event::pointer_button(PointerButton::Primary, true, x, y));
    f.frames(2);
    f.imgui.push(Event::pointer_moved(x + 30, y));
    f.frames(2);
    f.imgui.push(Event::pointer_button(PointerButton::Primary, false, x + 30, y));
    f.frames(2);
}

}  // namespace

TEST(PanelEdges, EveryPointOfEachGripDragsItsPanelAndItsLineShows) {
    for (Window w : {Window{1440, 900}, Window{1366, 768}})
        for (bool board : {false, true})
            for (bool explorer : {false, true}) {
                testing_support::AppFrames f(true, w.width, w.height);
                f.project_with({app::TabKind::Claude, app::TabKind::Shell});
                f.q->projects[0].canvas = board;
                f.q->show_explorer = explorer;
                f.frames(2);
                for (const Edge& e : {kSidebar, kExplorer}) {
                    if (!(f.q->panel_layout().*e.panel)) continue;
                    const std::string where = std::string(e.what) + " at " + std::to_string(int(w.width)) +
                                              (board ? ", board" : ", tabs") + (explorer ? ", explorer shown" : "");
                    for (float dx : {-3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 2.9f}) {
                        (*f.q).*e.width = e.start;
                        f.frames(2);
                        const gui::Rect panel = *(f.q->panel_layout().*e.panel);
                        ASSERT_EQ(panel.width(), e.start) << where;
                        const float y = (panel.y0 + panel.y1) / 2;
                        // The line, on top of whatever either panel drew there.
                        EXPECT_EQ(testing_support::topmost_colour(*f.imgui.draw_data(), {panel.x1 - 0.5f, y}),
                                  f.q->theme().border.to_imgui())
                            << where;

                        drag(f, panel.x1 + dx, y);
                        EXPECT_EQ((*f.q).*e.width, e.start + 30) << where << ", pressed " << dx << " from the edge";
                        EXPECT_EQ((f.q->panel_layout().*e.panel)->width(), e.start + 30) << where;
                    }
                }
            }
}

// Just beyond the grip the press belongs to what is there, and under a dialog to the dialog: no
// panel moves.
TEST(PanelEdges, APressBesideTheGripOrUnderADialogMovesNoEdge) {
    testing_support::AppFrames f;
    f.project_with({app::TabKind::Claude});
    f.q->show_explorer = true;
    f.frames(2);
    const auto unmoved = [&](const std::string& what) {
        EXPECT_EQ(f.q->sidebar_width, app::kSidebarStart) << what;
        EXPECT_EQ(f.q->explorer_width, app::kExplorerStart) << what;
    };
    for (const Edge& e : {kSidebar, kExplorer}) {
        const gui::Rect panel = *(f.q->panel_layout().*e.panel);
        const float y = (panel.y0 + panel.y1) / 2;
        for (float dx : {-5.0f, 4.0f}) {
            drag(f, panel.x1 + dx, y);
            unmoved(std::string(e.what) + " " + std::to_string(dx));
        }
        f.q->settings_open = true;
        f.frames(2);
        drag(f, panel.x1, y);
        unmoved(std::string(e.what) + " under the settings");
        f.q->settings_open = false;
        f.frames(2);
    }
}
