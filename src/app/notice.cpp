// The floating notice: one short message near the bottom of the window for five seconds.
#include <imgui.h>

#include <cfloat>
#include <chrono>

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
    constexpr float kWidth = 400, kMargin = 10, kRounding = 8;
    // Drawn over every window and every dialog's backdrop: it often comes from the window in
    // front (an opener started from the changes window, a page of the settings) and must be
    // read there.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const char* text = notice->text.c_str();
    const ImVec2 text_size = font->CalcTextSizeA(size, FLT_MAX, kWidth, text);
    const float cx = (content_.x0 + content_.x1) / 2;
    const ImVec2 top_left(cx - 200, content_.y1 - 56);
    const ImVec2 bottom_right(top_left.x + kWidth + 2 * kMargin, top_left.y + text_size.y + 2 * kMargin);
    dl->AddRectFilled(top_left, bottom_right, t.hover.to_imgui(), kRounding);
    dl->AddRect(top_left, bottom_right, t.border_strong.to_imgui(), kRounding, 0, 1.0f);
    dl->AddText(font, size, ImVec2(top_left.x + kMargin, top_left.y + kMargin), t.text.to_imgui(), text, nullptr,
                kWidth);
    // Nothing on it moves: the next frame it needs is the one that takes it away.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::seconds(5) - age).count();
    if (repaint_) repaint_->request_after(std::uint64_t(left));
}

}  // namespace app
