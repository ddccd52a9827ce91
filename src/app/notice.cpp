// The floating notice: one short message near the bottom of the window for five seconds.
#include <imgui.h>

#include <cfloat>
#include <chrono>

#include "app/notice_layout.h"
#include "app/quillmesh.h"

namespace app {

void Quillmesh::floating_notice() {
    if (!notice) return;
    const auto age = now() - notice->shown;
    if (age >= std::chrono::seconds(5)) {
        notice.reset();
        return;
    }
    const theme::Theme& t = theme();
    constexpr float kRounding = 8;
    // Drawn over every window and every dialog's backdrop: it often comes from the window in
    // front (an opener started from the changes window, a page of the settings) and must be
    // read there.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const char* text = notice->text.c_str();
    // Measured in the frame that draws it, so its first frame is already in place.
    const ImVec2 text_size = font->CalcTextSizeA(size, FLT_MAX, kNoticeTextWidth, text);
    const gui::Rect r = notice_frame(above_taskbar_, size, text_size.y);
    const ImVec2 top_left(r.x0, r.y0), bottom_right(r.x1, r.y1);
    dl->AddRectFilled(top_left, bottom_right, t.hover.to_imgui(), kRounding);
    dl->AddRect(top_left, bottom_right, t.border_strong.to_imgui(), kRounding, 0, 1.0f);
    dl->AddText(font, size, ImVec2(r.x0 + kNoticeMargin, r.y0 + kNoticeMargin), t.text.to_imgui(), text, nullptr,
                kNoticeTextWidth);
    // Nothing on it moves: the next frame it needs is the one that takes it away.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::seconds(5) - age).count();
    if (repaint_) repaint_->request_after(std::uint64_t(left));
}

}  // namespace app
