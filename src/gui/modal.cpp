/*
 * Keeps, for each ImGui context, the ids of the modals drawn in this frame and in the last, so
 * that keyboard routing can ask before drawing whether any modal is open and which is in front.
 * modal_new_frame must run once per frame before any begin_modal; it turns this frame's list into
 * the last frame's. Each begin_modal draws a full-display backdrop and then the modal, both raised
 * to the front, so a modal begun later sits above those begun before it.
 */
#include "gui/modal.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "gui/per_context.h"

namespace gui {

namespace {

struct ModalStack {
    std::vector<std::string> this_frame;
    std::vector<std::string> last_frame;
    bool drawn_in_front = false;  // of the modal between begin_modal and end_modal
};

ModalStack& stack() { return of_context<ModalStack>(ImGui::GetCurrentContext()); }

}  // namespace

void modal_new_frame() {
    ModalStack& s = stack();
    // A moved-from vector is valid but unspecified, so clear() is what makes the new frame's list
    // empty.
    s.last_frame = std::move(s.this_frame);
    s.this_frame.clear();
}

bool any_modal_open() {
    const ModalStack& s = stack();
    return !s.this_frame.empty() || !s.last_frame.empty();
}

std::string top_modal() {
    const ModalStack& s = stack();
    if (!s.this_frame.empty()) return s.this_frame.back();
    return s.last_frame.empty() ? std::string() : s.last_frame.back();
}

bool begin_modal(const char* id, bool& open, const ModalOptions& options) {
    if (!open) return false;
    ModalStack& s = stack();
    // The top modal is the last one drawn; on its first frame it is the newest.
    bool top = s.last_frame.empty() || s.last_frame.back() == id ||
               std::find(s.last_frame.begin(), s.last_frame.end(), id) == s.last_frame.end();
    // With last frame [settings, quit], settings gets top false and quit true. A modal missing
    // from last frame, one that just opened, also gets true, so for that one frame it and quit
    // both count as top.
    s.this_frame.emplace_back(id);
    s.drawn_in_front = top;

    const ImGuiIO& io = ImGui::GetIO();
    std::string backdrop_id = std::string("##backdrop-") + id;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, options.backdrop.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(backdrop_id.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    // Hover comes from the window order kept from the last frame, where the modal sat above its
    // backdrop, so a click on the modal itself is not a click outside.
    bool backdrop_clicked = ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();

    if ((backdrop_clicked && options.close_on_outside_click) ||
        (top && options.close_on_escape && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))) {
        open = false;
        // Its id comes off this frame's list, so it no longer counts as open or in front, and the
        // caller draws no body and must not call end_modal.
        s.this_frame.pop_back();
        return false;
    }

    if (options.top >= 0)
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, options.top), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    else
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(options.width, options.height));
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     (options.height <= 0 ? ImGuiWindowFlags_AlwaysAutoResize : 0));
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // Only the front modal takes focus, and only when neither it nor a child of it has it already,
    // so its keys reach it rather than the windows under the backdrop.
    if (top && !ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) ImGui::SetWindowFocus();
    return true;
}

void end_modal() { ImGui::End(); }

bool modal_in_front() { return stack().drawn_in_front; }

}  // namespace gui
