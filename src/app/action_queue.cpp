// Carrying out the frame's actions, in the order they were queued.

#include "app/box_message.h"
#include "app/overloaded.h"
#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

namespace app {

void Quillmesh::run_actions(Actions& actions) {
    const bool changed = finish_call_start() || !actions.empty();
    // An action may queue nothing, but one may close the tab the next names: each looks its tab
    // up again.
    for (Action& action : actions) run_action(action);
    actions.clear();
    // The panels were drawn before any of this: what it changed shows in the next frame, which
    // must not wait for input.
    if (changed && repaint_) repaint_->request();
}

void Quillmesh::submit(Tab& tab, std::string_view text) {
    while (!text.empty() && utf8_text::is_white_space(text.back())) text.remove_suffix(1);
    if (!box_keys_wait(tab)) {
        tab.terminal->submit(text);
    } else {
        // One at a time: what follows is typed once the one before it was sent.
        BoxMessage& message = tab.box_messages.emplace_back();
        message.text = text;
        message.typed_ms = now_ms();
        if (tab.box_messages.size() == 1) send_box_messages(now_ms());
    }
    if (tab.first_input_ms == 0) tab.first_input_ms = now_ms();
}

void Quillmesh::focus_tab(std::uint64_t id, bool compose) {
    compose_focus = compose;
    std::size_t p = 0;
    if (Tab* tab = find_tab(id, &p)) projects[p].active_tab = std::size_t(tab - projects[p].tabs.data());
    hand_keys_to(id);
}

void Quillmesh::run_action(Action& action) {
    std::visit(Overloaded{
                   [&](Action::Toast& a) { show_notice(std::move(a.text)); },
                   [&](Action::CloseTab& a) { close_tab(a.tab); },
                   [&](Action::StartCall& a) { start_call(a.tab); },
                   [&](Action::HangUp& a) {
                       if (call) call->send(a.with_summary ? voice::Cmd::HangUp : voice::Cmd::End);
                   },
                   [&](Action::Interrupt&) {
                       if (call) call->send(voice::Cmd::Interrupt);
                   },
                   [&](Action::ToggleMute&) {
                       if (call) call->toggle_mute();
                   },
                   [&](Action::FixMicrophone&) { action_services.open_mic_settings(); },
                   [&](Action::Restart& a) {
                       std::size_t p = 0;
                       Tab* tab = find_tab(a.tab, &p);
                       if (!tab) return;
                       const std::size_t k = std::size_t(tab - projects[p].tabs.data());
                       tab->stop();
                       ensure_started(p, k);
                       // The restarted tab is the one the person is at, the one the tab keys step from.
                       projects[p].active_tab = k;
                       focus_request = a.tab;
                   },
                   [&](Action::ToggleBig& a) { toggle_big(a.tab); },
                   [&](Action::Fork& a) { fork_tab(a.tab); },
                   [&](Action::ToggleChatView& a) { toggle_chat_view(a.tab); },
                   [&](Action::OpenLink& a) { open_link(a.link, settings.open_with); },
                   [&](Action::NewTab& a) {
                       std::size_t p = 0;
                       if (!find_tab(a.tab, &p)) return;
                       active = p;
                       new_tab(a.kind);
                   },
                   [&](Action::ReadAloud& a) { read_aloud(a.text, a.tab); },
                   [&](Action::StopReading&) {
                       if (reading_) reading_->stop();
                       reading_.reset();
                   },
                   [&](Action::Rename& a) {
                       if (Tab* tab = find_tab(a.tab)) tab->rename = tab->display_title();
                   },
                   [&](Action::OpenProjectInEditor& a) {
                       std::size_t p = 0;
                       if (find_tab(a.tab, &p)) open_link(links::File{projects[p].path, {}, {}}, settings.open_with);
                   },
                   [&](Action::Reveal& a) { reveal_in_file_manager(a.path); },
                   [&](Action::FocusTerminal& a) { focus_tab(a.tab, false); },
                   [&](Action::FocusCompose& a) { focus_tab(a.tab, true); },
                   [&](Action::Submit& a) {
                       if (Tab* tab = find_tab(a.tab); tab && tab->terminal) submit(*tab, a.text);
                   },
               },
               action.kind);
}

}  // namespace app
