/*
 * Draws a retro push button at a fixed rectangle. It registers the rectangle as an ImGui item and
 * uses ImGui's button behaviour for input. The face, bevel and label are drawn afterwards from the
 * held state.
 */
#include "doors/button.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "doors/colors.h"
#include "doors/primitives.h"
#include "theme/paint.h"

namespace doors {

bool button(const char* id, const gui::Rect& r, std::string_view label, bool is_default) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiID gid = window->GetID(id);
    ImRect bb(theme::min_of(r), theme::max_of(r));
    bool hovered = false, held = false, clicked = false;
    // When ItemAdd rejects the item, for example when it is clipped, clicked and held stay false
    // but the button is still drawn.
    if (ImGui::ItemAdd(bb, gid)) clicked = ImGui::ButtonBehavior(bb, gid, &hovered, &held);

    ImDrawList* dl = window->DrawList;
    theme::fill_rect(dl, r, kFace);
    // The bevel is raised normally and sunk while held; the label then moves 1 point down and
    // right to match.
    bevel(dl, r, !held);
    if (is_default) theme::crisp_ring(dl, r.x0 - 0.5f, r.y0 - 0.5f, r.x1 + 0.5f, r.y1 + 0.5f, kBlack, kBlack);
    ImVec2 c = theme::centre_of(r);
    if (held) c = ImVec2(c.x + 1, c.y + 1);
    theme::text(dl, c, theme::Align::Centre, label, 13.0f, kBlack);
    return clicked;
}

}  // namespace doors
