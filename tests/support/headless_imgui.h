#pragma once
// ImGui frames without a GPU: the atlas is built in memory, events go through the same input
// layer as the window, and the draw lists can be inspected after each frame.
#include <functional>
#include <set>
#include <vector>

#include <imgui.h>

#include "gui/input.h"

namespace testing_support {

class HeadlessImGui {
public:
    explicit HeadlessImGui(float width = 1440, float height = 900);
    ~HeadlessImGui();

    // Runs one frame: applies the events (events the input layer defers stay queued for the next
    // frame), calls body between NewFrame and Render.
    void frame(const std::function<void(gui::FrameInput&)>& body);
    // Runs frames until the queued events are all delivered.
    void frames(int n, const std::function<void(gui::FrameInput&)>& body);

    void push(gui::Event e) { queued_.push_back(std::move(e)); }
    ImDrawData* draw_data() const { return ImGui::GetDrawData(); }
    ImGuiContext* context() const { return ctx_; }

private:
    ImGuiContext* ctx_ = nullptr;
    ImGuiContext* previous_ = nullptr;
    std::vector<gui::Event> queued_;
    gui::FrameInput last_;
};

// What one painter call added to a draw list: its vertices, and its triangles as indices into
// those vertices.
struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<unsigned> indices;

    bool empty() const { return vertices.empty(); }
    std::set<ImU32> colours() const;
    // Smallest rectangle around every vertex (min x, min y, max x, max y).
    ImVec4 bounds() const;
    // Vertices of this colour only.
    std::vector<ImVec2> positions_of(ImU32 colour) const;
};

// Runs `paint` and returns what it added to `dl` (a draw list of the current frame).
Drawn capture(ImDrawList* dl, const std::function<void()>& paint);

}  // namespace testing_support
