// While files are dragged over the window: where a drop would land, before it does.
#include <imgui.h>

#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "theme/paint.h"

namespace app {

namespace {

bool inside(const gui::Rect& r, float x, float y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

void overlay(const gui::Rect& r, std::string_view label, const theme::Theme& t) {
    // Above the terminal and the message box, which may draw in windows of their own.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->PushClipRect({r.x0, r.y0}, {r.x1, r.y1}, false);
    theme::fill_rect(dl, r, t.accent.scaled(0.12f), 8);
    theme::outline_rect(dl, r, t.accent, 8, 2);
    theme::text(dl, theme::centre_of(r), theme::Align::Centre, label, 15, t.text);
    dl->PopClipRect();
}

}  // namespace

void Quillmesh::pane_drop_overlay(const PaneContext& c, const gui::FrameInput& input, const gui::Rect& body) {
    const gui::FileHover& hover = input.file_hover;
    if (!hover.active) return;
    bool known = hover.position_known;
    // Over a terminal the drop is typed into this tab; elsewhere on the pane its path goes where
    // this pane's drops go. One label at a time: the two would stand on top of each other.
    if (known && !c.chat_steps && c.tab.terminal && inside(body, hover.x, hover.y))
        overlay(body.shrunk(6), "Drop to add to this tab", c.theme);
    else if (known ? inside(c.rect, hover.x, hover.y) : c.focused)
        overlay(c.rect, "Drop to add the path", c.theme);
}

}  // namespace app
