// A pane's body: the terminal or the chat view, and the message box below it.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/chat/chat_view.h"
#include "app/chat_demo.h"
#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "compose/layout.h"
#include "compose/send_control.h"
#include "gui/focus.h"
#include "gui/repaint.h"
#include "term/terminal.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::Align;

// Where "↻ Start again" goes: 200 × 28 centred 30 above the body's bottom, narrower and lower in a
// small body, always inside it.
gui::Rect start_again_rect(const gui::Rect& body) {
    const float margin = 8;
    const float w = std::clamp(body.width() - 2 * margin, 0.0f, 200.0f), h = std::min(28.0f, body.height());
    const float cx = (body.x0 + body.x1) / 2, top = std::max(body.y0, body.y1 - 30 - h / 2);
    return {cx - w / 2, top, cx + w / 2, top + h};
}

// "↻ Start again" over an ended terminal, the arrow alone (its words shown on hover) where the
// words don't fit. Submitted before the terminal so that it, not the terminal under it, takes the
// pointer; drawn on the upper of two layers so that it shows above it. The terminal's painter
// splits the draw list itself, so these layers have their own splitter; merge them once the
// terminal is drawn.
bool start_again_button(ImDrawList* dl, ImDrawListSplitter& layers, const gui::Rect& body, const theme::Theme& t,
                        std::uint64_t tab) {
    const gui::Rect r = start_again_rect(body);
    if (r.width() < 1 || r.height() < 1) return false;
    layers.Split(dl, 2);
    layers.SetCurrentChannel(dl, 1);
    ImGui::SetCursorScreenPos({r.x0, r.y0});
    ImGui::PushStyleColor(ImGuiCol_Button, t.hover.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, t.border_strong.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    const char* words = "↻ Start again";
    const bool whole = ImGui::CalcTextSize(words).x + 2 * ImGui::GetStyle().FramePadding.x <= r.width();
    const std::string id = "##" + gui::widget_id("again", tab);
    const bool clicked = ImGui::Button(((whole ? words : "↻") + id).c_str(), {r.width(), r.height()});
    if (!whole && ImGui::IsItemHovered()) ImGui::SetTooltip("Start again");
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    layers.SetCurrentChannel(dl, 0);
    return clicked;
}

}  // namespace

float message_box_font(float ui_size, bool chat) { return ui_size + (chat ? 1.5f : 0.5f); }

float message_box_height(const Tab& tab, float ui_size) {
    if (tab.compose_measured) return tab.compose_height;
    return compose::box_height(0, false, message_box_font(ui_size, false));
}

void Quillmesh::pane_terminal(PaneContext& c, gui::FrameInput& input, const gui::Rect& body, bool compose_shown) {
    Tab& tab = c.tab;
    if (!tab.terminal) {
        theme::text(c.dl, theme::centre_of(body), Align::Centre, "Starting…", 13, c.theme.text_faint);
        return;
    }
    bool ended = c.status == TabStatus::Ended;
    ImDrawListSplitter layers;
    bool start_again = ended && start_again_button(c.dl, layers, body, c.theme, tab.id);

    bool keys_here = c.focused && !(compose_shown && compose_focus);
    // The pane's frame has painted the terminal background under the body.
    term::ViewResponse r =
        tab.terminal->show_with_id(input, body, c.theme, tab.rtl, keys_here, gui::widget_id("term", tab.id),
                                   settings.term_size * pane_scale, true);
    if (r.clicked) c.actions.push_back(Action::FocusTerminal{tab.id});
    if (auto hit = std::exchange(tab.terminal->link_to_open, std::nullopt))
        c.actions.push_back(Action::OpenLink{hit->link});
    if (r.secondary_clicked) ImGui::OpenPopup(gui::widget_id("pane-menu", tab.id).c_str());
    if (window_ && r.selected)
        if (auto text = tab.terminal->selected_text()) window_->set_primary_text(*text);
    if (window_ && r.middle_clicked)
        tab.terminal->paste_primary(*window_, [repaint = repaint_] {
            if (repaint) repaint->request();
        });
    if (pane_menu(c) && window_) tab.terminal->paste_from_clipboard(*window_);

    if (ended) layers.Merge(c.dl);
    if (start_again) c.actions.push_back(Action::Restart{tab.id});
}

void Quillmesh::pane_chat(PaneContext& c, const gui::Rect& body) {
    Tab& tab = c.tab;
    std::optional<limits::Question> question;
    if (tab.asking && tab.terminal) question = limits::question(tab.terminal->screen_text());
    if (c.demo_chat && !question && std::getenv("QUILLMESH_YOURMOVE_DEMO")) question = demo_question();

    const ImVec2 click = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
    bool clicked_here =
        ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem | ImGuiHoveredFlags_ChildWindows) &&
        click.x >= body.x0 && click.x <= body.x1 && click.y >= body.y0 && click.y <= body.y1;
    auto key = chat::chat_body(body, gui::widget_id("transcript", tab.id), *c.chat_steps, c.theme, question,
                               c.status == TabStatus::Working, std::max(pane_scale, 0.6f), repaint_.get());
    if (key && tab.terminal) tab.terminal->write(std::string(1, *key));
    // The terminal is hidden here: a click gives the keys to the message box.
    if (clicked_here) c.actions.push_back(Action::FocusCompose{tab.id});
    if (repaint_) repaint_->request_after(2000);
}

void Quillmesh::pane_message_box(PaneContext& c) {
    Tab& tab = c.tab;
    bool chat = c.chat_steps.has_value();
    tab.message.large = chat;
    float margin = chat ? 14 : 6;
    float left = c.inner.x0 + margin, width = c.inner.width() - 2 * margin;
    float top = c.inner.y1 - tab.compose_height - margin;
    std::string_view hint = chat                         ? "Write to Claude… (Enter sends, Shift+Enter new line)"
                            : tab.kind == TabKind::Shell ? "Type a command… (Enter runs it)"
                                                         : "Write to the agent… (Enter sends, Shift+Enter new line) · "
                                                           "כתבו כאן בעברית";
    std::string id = gui::widget_id("compose", tab.id);
    compose::Shown shown = tab.message.show(compose::ShowArgs{
        .theme = c.theme,
        .focused = (compose_focus || chat) && c.focused,
        .placeholder = hint,
        .id = id,
        .left = left,
        .top = top,
        .width = width,
        .font_size = message_box_font(settings.ui_size, chat),
        .repaint = repaint_.get(),
    });
    // The body was laid out with the stored height: a change shows from the next frame.
    tab.compose_measured = true;
    if (std::abs(shown.height - tab.compose_height) > 0.5f) {
        tab.compose_height = shown.height;
        if (repaint_) repaint_->request();
    }
    if (!shown.clicked) return;
    gui::Rect box{left, top, left + width, top + shown.height};
    if (compose::send_control_hit(box, chat, shown.click_x, shown.click_y) && tab.message.sendable()) {
        c.actions.push_back(Action::Submit{tab.message.utf8(), tab.id});
        tab.message.set_text("");
    }
    c.actions.push_back(Action::FocusCompose{tab.id});
}

}  // namespace app
