/*
 * Runs ImGui frames in memory for tests. The constructor makes a fresh context with the program's
 * fonts and key map. frame() passes queued events through FrameInput and calls a body between
 * NewFrame and Render, and capture() keeps what one painting call added to a draw list. Pointer
 * state and deferred events carry over from one frame() to the next.
 */
#include "support/headless_imgui.h"

#include <algorithm>
#include <cfloat>

#include "gui/fonts.h"
#include "main/fonts.h"

namespace testing_support {

HeadlessImGui::HeadlessImGui(float width, float height) {
    // Kept so the destructor can make the surrounding context current again.
    previous_ = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log files, so runs write nothing to disk and always start from the same layout.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    gui::install_key_map(io);
    // A full terminal pane passes 65,536 vertices; the real renderer sets this flag too.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    entry::load_fonts_for(ctx_, false, "Default", "Default");
    gui::Fonts::of_current().build();
    unsigned char* pixels;
    int w, h;
    // Building the RGBA texture data takes the place of the renderer's atlas upload before the
    // first frame.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

HeadlessImGui::~HeadlessImGui() {
    ImGui::DestroyContext(ctx_);
    // When the destroyed context was also the previous one, no context is left current rather than
    // a freed one.
    ImGui::SetCurrentContext(previous_ == ctx_ ? nullptr : previous_);
}

void HeadlessImGui::frame(const std::function<void(gui::FrameInput&)>& body) {
    ImGui::SetCurrentContext(ctx_);
    // A true result means the atlas changed, so its texture data is built again.
    if (gui::Fonts::of_current().prepare_frame()) {
        unsigned char* pixels;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    gui::FrameInput input;
    input.pointer_known = last_.pointer_known;
    input.pointer_x = last_.pointer_x;
    input.pointer_y = last_.pointer_y;
    input.events = std::move(queued_);
    queued_.clear();
    // apply_to hands back the events it defers, and they become the queue for the next frame.
    queued_ = input.apply_to(ImGui::GetIO());
    ImGui::NewFrame();
    input.type_into_text_field();
    body(input);
    ImGui::Render();
    last_ = input;
}

void HeadlessImGui::frames(int n, const std::function<void(gui::FrameInput&)>& body) {
    for (int i = 0; i < n; ++i) frame(body);
}

std::set<ImU32> Drawn::colours() const {
    std::set<ImU32> all;
    for (const ImDrawVert& v : vertices) all.insert(v.col);
    return all;
}

ImVec4 Drawn::bounds() const {
    ImVec4 b(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : vertices) {
        b.x = std::min(b.x, v.pos.x);
        b.y = std::min(b.y, v.pos.y);
        b.z = std::max(b.z, v.pos.x);
        b.w = std::max(b.w, v.pos.y);
    }
    return b;
}

std::vector<ImVec2> Drawn::positions_of(ImU32 colour) const {
    std::vector<ImVec2> out;
    for (const ImDrawVert& v : vertices)
        if (v.col == colour) out.push_back(v.pos);
    return out;
}

Drawn capture(ImDrawList* dl, const std::function<void()>& paint) {
    // Buffer ends and the vertex index base are read before painting, so later indices become
    // relative: with base 40, index 42 becomes 2.
    int v0 = dl->VtxBuffer.Size, i0 = dl->IdxBuffer.Size;
    unsigned base = dl->_VtxCurrentIdx;
    paint();
    Drawn d;
    d.vertices.assign(dl->VtxBuffer.Data + v0, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    for (int i = i0; i < dl->IdxBuffer.Size; ++i) d.indices.push_back(unsigned(dl->IdxBuffer[i]) - base);
    return d;
}

}  // namespace testing_support
