// The quit question (when the window is asked to close) and the close-project question.
#include "app/quit_dialog.h"

#include <imgui.h>

#include <algorithm>

#include "app/dialog_parts.h"
#include "app/quillmesh.h"
#include "bidi/bidi.h"
#include "gui/modal.h"
#include "platform/wording.h"
#include "term/terminal.h"
#include "voice/call.h"

namespace app {

// Singular or plural by count: 1 gives "1 agent is still working…", and 3 gives "3 agents are
// still working…".
std::string working_sentence(std::size_t working) {
    return std::to_string(working) + (working == 1 ? " agent is" : " agents are") +
           " still working and will be stopped mid-task.";
}

// The sentences come in a fixed order: the call, then agents or tabs, then what comes back. An
// empty vector means there is nothing to warn about.
std::vector<Sentence> quit_sentences(bool call_going, std::size_t working, std::size_t running, ComesBack back) {
    std::vector<std::string> texts;
    if (call_going) texts.push_back("Your voice call will end.");
    // Working agents take precedence. The open-tab count is spoken only when no agent is working.
    if (working > 0)
        texts.push_back(working_sentence(working));
    else if (running > 0)
        texts.push_back(std::to_string(running) + (running == 1 ? " open tab" : " open tabs") +
                        " will close. No agent is working right now.");
    if (back == ComesBack::Tabs) texts.push_back("Your tabs come back next time.");
    if (back == ComesBack::TabsWithClaude)
        texts.push_back("Your tabs come back next time, with their Claude conversations.");
    std::vector<Sentence> out;
    for (auto& t : texts) {
        // Emphasis is chosen by searching the finished text for "working" or "call", so rewording
        // a sentence can change its colour.
        bool emphasized = t.find("working") != std::string::npos || t.find("call") != std::string::npos;
        out.push_back({std::move(t), emphasized});
    }
    return out;
}

std::string keep_button_label(std::size_t working, std::size_t running) {
    // An empty label tells quit_dialog_step to leave out the Keep button. Enter then means Quit.
    if (running == 0) return {};
    return working > 0 ? "Keep agents working" : "Keep open in the " + std::string(platform::kDockName);
}

std::string close_project_sentence(std::size_t running) {
    return std::to_string(running) + (running == 1 ? " open tab will stop." : " open tabs will stop.");
}

std::size_t running_tabs(const Project& p) {
    std::size_t n = 0;
    // Adding the bool counts 0 or 1 per tab. A tab with no terminal counts as not running.
    for (const Tab& t : p.tabs) n += t.terminal && t.terminal->running();
    return n;
}

namespace {

// A question's keys: only while no other question is asked above it.
bool key(ImGuiKey_ k) { return gui::modal_in_front() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(k), false); }

// The width is the 360 wrap width used below, plus 16 of padding on each side. Escape and outside
// clicks do not close the modal; the step code turns Escape into Cancel itself.
const gui::ModalOptions kQuestion{.width = 360.0f + 2 * 16.0f,
                                  .backdrop = gui::Color::premultiplied(0, 0, 0, 100),
                                  .close_on_escape = false,
                                  .close_on_outside_click = false};

}  // namespace

void Quillmesh::on_close_request() {
    // Returning without cancel_close lets the close go through. That happens after Quit was
    // chosen, in screenshot mode, or when asking is turned off.
    if (quit_confirmed || screenshot_mode() || !settings.confirm_quit) return;
    if (window_) window_->cancel_close();
    quit_dialog = true;
    // Between frames: nothing else would draw the question.
    if (repaint_) repaint_->request();
}

std::vector<Sentence> Quillmesh::quit_question() const {
    std::size_t running = 0;
    // Tabs of closed projects still count here, because their processes stop on quit as well.
    for (const Project& p : projects) running += running_tabs(p);
    const bool call_going = call && voice::going(call->state());
    // Only the tabs of open projects come back; a closed project stays closed.
    ComesBack back = ComesBack::Nothing;
    for (const Project& p : projects) {
        if (!settings.resume || p.closed) continue;
        for (const Tab& tab : p.tabs) {
            const bool conversation =
                tab.kind == TabKind::Claude && tab.session_id && has_transcript(p, *tab.session_id);
            // The enum order is Nothing < Tabs < TabsWithClaude, so the result is the highest
            // level any tab reaches. A tab without a conversation never lowers it.
            back = conversation ? ComesBack::TabsWithClaude : std::max(back, ComesBack::Tabs);
        }
    }
    return quit_sentences(call_going, working_agents(), running, back);
}

// Runs every frame and draws only while quit_dialog is set. The choice is gathered while drawing
// and acted on only after end_modal.
void Quillmesh::quit_dialog_step() {
    if (!quit_dialog) return;
    const theme::Theme& t = theme();
    std::size_t running = 0;
    for (const Project& p : projects) running += running_tabs(p);
    const std::size_t working = working_agents();

    enum class Choice { None, Keep, Cancel, Quit } choice = Choice::None;
    bool open = true;
    if (gui::begin_modal("quit-confirm", open, kQuestion)) {
        ImGui::Dummy(ImVec2(0, 4));
        title_line("Quit Quillmesh?", 16, t.text);
        ImGui::Dummy(ImVec2(0, 6));
        for (const Sentence& s : quit_question()) {
            ImGui::PushStyleColor(ImGuiCol_Text, (s.emphasized ? t.working : t.text_dim).to_imgui());
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
            ImGui::TextUnformatted(s.text.c_str());
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
        }
        ImGui::Dummy(ImVec2(0, 8));
        bool dont_ask = !settings.confirm_quit;
        // This writes the setting at once. Cancel sets confirm_quit back to true, so only Keep or
        // Quit keeps a ticked box.
        if (ImGui::Checkbox("Don't ask again", &dont_ask)) settings.confirm_quit = !dont_ask;
        ImGui::Dummy(ImVec2(0, 8));

        const std::string keep = keep_button_label(working, running);
        std::vector<std::string> labels = {"Cancel"};
        if (!keep.empty()) labels.push_back(keep);
        labels.push_back("Quit");
        // row_start places the row from these labels, so they must match the buttons drawn below,
        // in the same order.
        ImGui::SetCursorPosX(row_start(labels));
        if (ImGui::Button("Cancel")) choice = Choice::Cancel;
        if (!keep.empty()) {
            ImGui::SameLine();
            if (filled_button(keep.c_str(), t.attention, gui::Color::hex(0x1a1202))) choice = Choice::Keep;
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("Put the window away in the %s; your tabs stay open until you close their project",
                                  std::string(platform::kDockName).c_str());
        }
        ImGui::SameLine();
        if (filled_button("Quit", t.red, gui::Color::rgb(255, 255, 255))) choice = Choice::Quit;
        // Keys count only when no button was clicked this frame. Enter picks Keep when that button
        // exists, and Quit otherwise.
        if (choice == Choice::None && (key(ImGuiKey_Enter) || key(ImGuiKey_KeyPadEnter)))
            choice = keep.empty() ? Choice::Quit : Choice::Keep;
        if (choice == Choice::None && key(ImGuiKey_Escape)) choice = Choice::Cancel;
        gui::end_modal();
    }

    switch (choice) {
        case Choice::None:
            break;
        case Choice::Keep:
            quit_dialog = false;
            // The program keeps running with its tabs; only the window is minimized.
            if (window_) window_->minimize();
            break;
        case Choice::Cancel:
            quit_dialog = false;
            settings.confirm_quit = true;
            break;
        case Choice::Quit:
            quit_dialog = false;
            // Set before close() so that on_close_request lets the resulting close request through
            // instead of asking again. save() runs first, while everything is still in place.
            quit_confirmed = true;
            save();
            if (window_) window_->close();
            break;
    }
}

void Quillmesh::close_project_step() {
    if (!close_project_dialog) return;
    // The stored index can point past the end once the list has shrunk. The question is then
    // dropped without being drawn.
    if (*close_project_dialog >= projects.size()) {
        close_project_dialog.reset();
        return;
    }
    const theme::Theme& t = theme();
    const Project& project = projects[*close_project_dialog];
    enum class Choice { None, Close, Cancel } choice = Choice::None;
    bool open = true;
    if (gui::begin_modal("close-project", open, kQuestion)) {
        // The project name goes through bidi::display_string so that right-to-left names show in
        // reading order.
        title_line("Close " + bidi::display_string(project.name) + "?", 16, t.text);
        ImGui::Dummy(ImVec2(0, 6));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
        ImGui::PushStyleColor(ImGuiCol_Text, t.working.to_imgui());
        ImGui::TextUnformatted(close_project_sentence(running_tabs(project)).c_str());
        ImGui::PopStyleColor();
        ImGui::PushStyleColor(ImGuiCol_Text, t.text_dim.to_imgui());
        ImGui::TextUnformatted("The tabs stay. Open the project again to bring them back with their conversations.");
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        ImGui::Dummy(ImVec2(0, 10));
        ImGui::SetCursorPosX(row_start({"Cancel", "Close project"}));
        if (ImGui::Button("Cancel")) choice = Choice::Cancel;
        ImGui::SameLine();
        if (filled_button("Close project", t.red, gui::Color::rgb(255, 255, 255))) choice = Choice::Close;
        if (choice == Choice::None && key(ImGuiKey_Escape)) choice = Choice::Cancel;
        gui::end_modal();
    }
    if (choice == Choice::Close) {
        // Copy the index first: reset() empties the optional, and the question is gone before
        // close_project runs.
        std::size_t index = *close_project_dialog;
        close_project_dialog.reset();
        close_project(index);
    } else if (choice == Choice::Cancel) {
        close_project_dialog.reset();
    }
}

}  // namespace app
