// One tab's pane: for now the title and the live screen over the terminal background. Panes take
// dropped files (registered here, inserted by the frame) and a click gives them the keyboard.
#include <imgui.h>

#include <string_view>

#include "app/quillmesh.h"
#include "bidi/bidi.h"
#include "gui/focus.h"
#include "gui/fonts.h"
#include "term/terminal.h"
#include "theme/paint.h"

namespace app {

namespace {
constexpr float kTitleRow = 26.0f;
constexpr float kInset = 10.0f;
}  // namespace

Actions Quillmesh::pane(std::size_t p, std::size_t k, const gui::Rect& rect, bool multi_pane) {
    Actions actions;
    Tab& tab = projects[p].tabs[k];
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::fill_rect(dl, rect, t.term_bg, t.retro ? 0.0f : 6.0f);
    if (multi_pane && focus_request == tab.id) theme::outline_rect(dl, rect, t.accent, t.retro ? 0.0f : 6.0f, 1.0f);

    dl->PushClipRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), true);
    theme::text(dl, ImVec2(rect.x0 + kInset, rect.y0 + kTitleRow / 2), theme::Align::Left, tab.display_title(), 13,
                t.text_dim);
    if (tab.terminal) {
        float size = settings.term_size * pane_scale;
        ImFont* font = gui::Fonts::of_current().get(gui::Family::Monospace, size);
        std::string screen = tab.terminal->screen_text();
        float y = rect.y0 + kTitleRow;
        for (std::size_t start = 0; start <= screen.size() && y < rect.y1;) {
            std::size_t end = screen.find('\n', start);
            if (end == std::string::npos) end = screen.size();
            std::string_view line(screen.data() + start, end - start);
            if (!line.empty()) {
                std::string shown = tab.rtl ? bidi::display_string(line) : std::string(line);
                dl->AddText(font, size, ImVec2(rect.x0 + kInset, y), t.term_fg.to_imgui(), shown.data(),
                            shown.data() + shown.size());
            }
            y += size * 1.25f;
            start = end + 1;
        }
    }
    dl->PopClipRect();

    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    ImGui::InvisibleButton(("##pane" + std::to_string(tab.id)).c_str(),
                           ImVec2(std::max(1.0f, rect.width()), std::max(1.0f, rect.height())));
    ImGui::SetItemAllowOverlap();
    bool pane_clicked = ImGui::IsItemClicked(), compose_clicked = false;
    if (tab.compose) {
        const std::string id = gui::widget_id("compose", tab.id);
        float top = rect.y1 - kInset - tab.compose_height;
        ImGui::SetCursorScreenPos(ImVec2(rect.x0 + kInset, top));
        compose::Shown shown = tab.message.show(compose::ShowArgs{
            t, gui::Focus::of_current().has(id) || (focus_request == tab.id && compose_focus), "", id,
            rect.x0 + kInset, top, rect.width() - 2 * kInset, 13.5f * pane_scale, -1, repaint_.get()});
        tab.compose_height = shown.height;
        compose_clicked = shown.clicked;
        if (shown.clicked) actions.push_back(Action::FocusCompose{tab.id});
    }

    drop_targets.push_back({rect, tab.id});
    if (pane_clicked && !compose_clicked) actions.push_back(Action::FocusTerminal{tab.id});
    return actions;
}

}  // namespace app
