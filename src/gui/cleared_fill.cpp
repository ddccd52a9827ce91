#include "gui/cleared_fill.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gui {

namespace {

// Runs inside the renderer, in the draw list's order: the command's clip rectangle is the area,
// its data the colour. The renderer sets its own scissor again for the next command.
void clear_area(const ImDrawList*, const ImDrawCmd* cmd) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
    const long fb_height = std::lround(data->DisplaySize.y * scale.y);
    const long x0 = std::lround((cmd->ClipRect.x - off.x) * scale.x), y0 = std::lround((cmd->ClipRect.y - off.y) * scale.y);
    const long x1 = std::lround((cmd->ClipRect.z - off.x) * scale.x), y1 = std::lround((cmd->ClipRect.w - off.y) * scale.y);
    if (x1 <= x0 || y1 <= y0) return;
    const auto c = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData));
    glScissor(GLint(x0), GLint(fb_height - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
    glClearColor(float(c & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f, float((c >> 16) & 0xFF) / 255.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void clear(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 color) {
    if (max.x <= min.x || max.y <= min.y) return;
    dl->PushClipRect(min, max, true);
    dl->AddCallback(clear_area, reinterpret_cast<void*>(std::uintptr_t(color)));
    dl->PopClipRect();
}

}  // namespace

void fill_cleared(ImDrawList* dl, const Rect& r, Color color, float rounding) {
    const ImU32 col = color.to_imgui();
    const float k = std::max(0.0f, rounding);
    if (color.a != 255 || r.width() <= 2 * k + 2 || r.height() <= 2 * k + 2) {
        dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, col, rounding);
        return;
    }
    clear(dl, {r.x0 + k, r.y0}, {r.x1 - k, r.y1}, col);
    if (k == 0) return;
    clear(dl, {r.x0, r.y0 + k}, {r.x0 + k, r.y1 - k}, col);
    clear(dl, {r.x1 - k, r.y0 + k}, {r.x1, r.y1 - k}, col);
    // The corners, one pixel larger so that ImGui keeps the whole radius on a square this small.
    const float s = k + 1;
    dl->AddRectFilled({r.x0, r.y0}, {r.x0 + s, r.y0 + s}, col, k, ImDrawFlags_RoundCornersTopLeft);
    dl->AddRectFilled({r.x1 - s, r.y0}, {r.x1, r.y0 + s}, col, k, ImDrawFlags_RoundCornersTopRight);
    dl->AddRectFilled({r.x0, r.y1 - s}, {r.x0 + s, r.y1}, col, k, ImDrawFlags_RoundCornersBottomLeft);
    dl->AddRectFilled({r.x1 - s, r.y1 - s}, {r.x1, r.y1}, col, k, ImDrawFlags_RoundCornersBottomRight);
}

}  // namespace gui
