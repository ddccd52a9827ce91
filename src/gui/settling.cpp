/*
 * Goes through every active window of the current context. It reports a window that is still held
 * hidden while it is measured, or one that fits its content, is not collapsed, and whose content
 * would fit to another size next frame than the one used in this frame.
 */
#include "gui/settling.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace gui {

namespace {

// The content size the window's next Begin will fit, measured as ImGui measures it.
ImVec2 next_ideal_content(const ImGuiWindow& w) {
    // The content runs from where the cursor started to the farthest point it reached. On each
    // axis an explicit content size wins, and the rest is floored as the toolkit does.
    const ImVec2 used{std::max(w.DC.CursorMaxPos.x, w.DC.IdealMaxPos.x) - w.DC.CursorStartPos.x,
                      std::max(w.DC.CursorMaxPos.y, w.DC.IdealMaxPos.y) - w.DC.CursorStartPos.y};
    return {w.ContentSizeExplicit.x != 0 ? w.ContentSizeExplicit.x : IM_FLOOR(used.x),
            w.ContentSizeExplicit.y != 0 ? w.ContentSizeExplicit.y : IM_FLOOR(used.y)};
}

}  // namespace

bool windows_settling() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g) return false;
    for (const ImGuiWindow* w : g->Windows) {
        if (!w->Active) continue;
        if (w->HiddenFramesCannotSkipItems > 0 || w->HiddenFramesCanSkipItems > 0) return true;
        if ((w->Flags & ImGuiWindowFlags_AlwaysAutoResize) && !w->Collapsed) {
            const ImVec2 next = next_ideal_content(*w);
            if (next.x != w->ContentSizeIdeal.x || next.y != w->ContentSizeIdeal.y) return true;
        }
    }
    return false;
}

}  // namespace gui
