// Keys reach one tab, the focused one, and only while nothing else is in front of it.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>

#include "app/quillmesh.h"
#include "gui/focus.h"
#include "gui/modal.h"
#include "gui/repaint.h"
#include "gui/shortcut.h"
#include "shortcut_keys/shortcut_keys.h"
#include "term/terminal.h"

namespace app {

namespace {

// Ctrl+V, Ctrl+Shift+V and Super+V all paste into the message box.
bool is_paste_key(const gui::Event& e) {
    if (e.kind != gui::EventKind::Key || !e.pressed || e.consumed || gui::logical_key(e) != U'v') return false;
    const gui::Modifiers& m = e.mods;
    return !m.alt && (m.ctrl != m.super);
}

// The paste keys aimed at the message box become the clipboard's text, which the box inserts at
// its caret. Without text the terminal is asked to paste: with an image on the clipboard it types
// Ctrl-V, and the agent reads the image itself.
void paste_keys_into_box(gui::FrameInput& input, Tab& tab, gui::Window* window) {
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        if (!is_paste_key(input.events[i])) continue;
        input.consume(i);
        std::string text = window ? window->clipboard_text() : std::string();
        if (!text.empty()) {
            gui::Event paste;
            paste.kind = gui::EventKind::Paste;
            paste.text = std::move(text);
            input.events[i] = std::move(paste);
        } else if (tab.terminal && window) {
            tab.terminal->paste_from_clipboard(*window);
        }
    }
}

bool is_modifier_key(int code) { return code >= GLFW_KEY_LEFT_SHIFT && code <= GLFW_KEY_RIGHT_SUPER; }

// The leading events of a batch that are plain typing: key presses and text, with the pointer's
// moves, key releases and modifier keys passed over (left where they are, for the frame). Ends
// at anything that may move the focus or act before the keyboard routing does: a click, the
// wheel, a drop, the window's focus, a key with Super (a shortcut or the clipboard).
std::vector<std::size_t> leading_typing(const std::vector<gui::Event>& events) {
    std::vector<std::size_t> typed;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const gui::Event& e = events[i];
        if (e.consumed || e.kind == gui::EventKind::PointerMoved) continue;
        if (e.kind == gui::EventKind::Key && (!e.pressed || is_modifier_key(e.key.code))) continue;
        if (e.kind == gui::EventKind::Key && !e.mods.super) {
            typed.push_back(i);
        } else if (e.kind == gui::EventKind::Text) {
            typed.push_back(i);
        } else {
            break;
        }
    }
    // The frame reads its shortcuts before anything else: typing ends where one would be taken.
    gui::FrameInput probe;
    for (std::size_t i : typed) probe.events.push_back(events[i]);
    take_all_shortcuts(probe);
    for (std::size_t j = 0; j < probe.events.size(); ++j)
        if (probe.events[j].consumed) {
            typed.resize(j);
            break;
        }
    return typed;
}

// Whether the batch holds anything the key routing would hand on: a key pressed (a modifier's own
// press aside), text, or a paste.
bool any_typing(const std::vector<gui::Event>& events) {
    return std::any_of(events.begin(), events.end(), [](const gui::Event& e) {
        if (e.consumed) return false;
        if (e.kind == gui::EventKind::Key) return e.pressed && !is_modifier_key(e.key.code);
        return e.kind == gui::EventKind::Text || e.kind == gui::EventKind::Paste;
    });
}

}  // namespace

void Quillmesh::show_card_typed_at(const gui::FrameInput& input) {
    if (!focus_request || !panned_away(*focus_request) || !any_typing(input.events)) return;
    const std::optional<std::uint64_t> before = card_to_show_;
    show_card_at_hand(*focus_request);
    // Brought back, the card would not take them: a field or a window in front holds the keys.
    if (key_route() == KeyRoute::None) card_to_show_ = before;
}

void Quillmesh::keys_between_frames(ImGuiContext*, gui::FrameInput& input) {
    // Where the last frame left the keyboard: on a terminal, with nothing in front of it.
    if (key_route() != KeyRoute::Terminal) return;
    Tab* tab = find_tab(*focused_tab());
    if (!tab || !tab->terminal || !window_) return;
    std::vector<std::size_t> typed = leading_typing(input.events);
    if (typed.empty()) return;
    gui::FrameInput keys;
    keys.window_focused = input.window_focused;
    for (std::size_t i : typed) keys.events.push_back(input.events[i]);
    typed_into(*tab, keys);
    // Every key of it was the terminal's, also the ones that send nothing themselves (a letter
    // whose text follows).
    for (std::size_t i : typed) input.consume(i);
}

void Quillmesh::typed_into(Tab& tab, gui::FrameInput& input) {
    if (!tab.terminal->handle_input(input, *window_)) return;
    tab.last_input_ms = now_ms();
    if (tab.first_input_ms == 0) tab.first_input_ms = tab.last_input_ms;
    if (repaint_) repaint_->input_sent();
}

bool Quillmesh::window_in_front() const {
    // Every modal counts, the ones listed here and the others (worker approval, update windows).
    return gui::any_modal_open() || settings_open || quit_dialog || close_project_dialog.has_value() ||
           pull_dialog.has_value() || get_dialog.has_value() || typed_pick.has_value();
}

bool Quillmesh::keyboard_taken() const {
    return window_in_front() || changes.open || your_move_note.has_value() || boot_splash_start.has_value() ||
           start_menu_open || palette.open ||
           (ImGui::GetCurrentContext() &&
            ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));  // a menu
}

KeyRoute Quillmesh::key_route() const {
    const std::optional<std::uint64_t> focused = focused_tab();
    if (keyboard_taken() || !focused) return KeyRoute::None;
    const gui::Focus& focus = gui::Focus::of_current();
    if (focus.has(gui::widget_id("compose", *focused))) return KeyRoute::Compose;
    if (focus.has(gui::widget_id("term", *focused))) return KeyRoute::Terminal;
    bool nobody = focus.id().empty() && !gui::text_field_active();
    if (!nobody) return KeyRoute::None;  // another widget holds the keys
    return compose_focus ? KeyRoute::Compose : KeyRoute::Terminal;
}

void Quillmesh::route_keys(gui::FrameInput& input) {
    KeyRoute route = key_route();
    if (route == KeyRoute::None || input.events.empty()) return;
    Tab* tab = find_tab(*focused_tab());
    if (!tab) return;
    if (route == KeyRoute::Compose) {
        paste_keys_into_box(input, *tab, window_);
        compose::Outcome outcome = tab->message.handle_input(input);
        if (outcome.kind == compose::Outcome::Kind::Send && tab->terminal) {
            submit(*tab, outcome.text);
        } else if (outcome.kind == compose::Outcome::Kind::Cancel) {
            compose_focus = false;
            gui::Focus::of_current().request(gui::widget_id("term", tab->id));
        }
        return;
    }
    if (tab->terminal && window_) typed_into(*tab, input);
}

}  // namespace app
