// One tab's pane: for now its title, the terminal widget and the message box. Panes take dropped
// files (registered here, inserted by the frame) and a click gives them the keyboard.
#include <imgui.h>

#include "app/quillmesh.h"
#include "gui/focus.h"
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

    theme::text(dl, ImVec2(rect.x0 + kInset, rect.y0 + kTitleRow / 2), theme::Align::Left, tab.display_title(), 13,
                t.text_dim);

    bool pane_clicked = false, compose_clicked = false;
    gui::Rect body{rect.x0 + kInset, rect.y0 + kTitleRow, rect.x1 - kInset,
                   rect.y1 - kInset - (tab.compose ? tab.compose_height + kInset : 0.0f)};
    if (tab.terminal && input_ && body.width() > 0 && body.height() > 0) {
        const std::string id = gui::widget_id("term", tab.id);
        bool focused = gui::Focus::of_current().has(id) || (focus_request == tab.id && !compose_focus);
        term::ViewResponse view = tab.terminal->show_with_id(*input_, body, t, tab.rtl, focused, id,
                                                             settings.term_size * pane_scale);
        pane_clicked = view.clicked;
    }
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
