// The updater in the window: the automatic check, the offer of an update with its download and
// the question when to restart, and the release notes shown once after an update. The steps are
// the updater's session; this file draws the two windows and carries out what they lead to.
#include <imgui.h>

#include <algorithm>

#include "app/dialog_parts.h"
#include "painters/painters.h"
#include "app/quillmesh.h"
#include "app/quit_dialog.h"
#include "app/settings_widgets.h"
#include "app/update_windows.h"
#include "gui/modal.h"
#include "theme/paint.h"

namespace app {

namespace {

// The dark text colour used on the buttons filled with t.attention: Install now, Restart now and
// Got it.
constexpr gui::Color kOnGold = gui::Color::rgb(26, 18, 2);

// The buttons of the frame drawn last. update_windows clears it at the start of each call, and
// placed() adds to it as each button is drawn.
std::vector<PlacedControl> g_buttons;

// Reads ImGui's last item rectangle, so it must be called right after the button it names.
// Otherwise it records whatever item came in between.
void placed(const char* label) {
    g_buttons.push_back({"update-window", label, {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y,
                                                  ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}});
}

}  // namespace

// The reference stays the same, but its contents are replaced on the next update_windows call.
const std::vector<PlacedControl>& update_window_buttons() { return g_buttons; }

// The updater's followed effects are applied before the state is read. That one state value then
// decides which window shows and is handed to choose, so a frame draws and decides on the same
// state.
void Quillmesh::update_windows() {
    g_buttons.clear();
    update_check_step();
    apply_update_effects(updates.follow(updater));
    const update::State state = updater.get();
    switch (updates.window(state, settings.skipped_version, quit_dialog)) {
        case update::Window::None:
            break;
        case update::Window::WhatsNew:
            whats_new_window();
            break;
        case update::Window::Offer:
            apply_update_effects(
                updates.choose(updater, state, update_offer(state), settings.skipped_version, repaint_));
            break;
    }
}

// A check needs both the setting and the updates service; if either is missing, no check is
// started and no wake-up is set.
void Quillmesh::update_check_step() {
    const bool enabled = settings.update_check && services_.updates.has_value();
    updates.check_when_due(updater, now(), enabled, screenshot_mode(), repaint_);
    // The housekeeping starts the next check on time in an idle window.
    if (auto next = updates.next_check(enabled, screenshot_mode())) wake_at(*next);
}

// quit_confirmed is set, and the settings saved, before the window is asked to close. A save
// happens for a save effect and also for a quit.
void Quillmesh::apply_update_effects(const update::Effects& effects) {
    if (effects.notice) show_notice(*effects.notice);
    if (effects.quit) quit_confirmed = true;
    if (effects.save || effects.quit) save();
    if (effects.quit && window_) window_->close();
}

// The release comes from the offer, or else from the Downloading or Ready state. Only the first
// counts as offered, which decides whether Escape or an outside click close it. With no release,
// nothing is drawn and None is returned.
update::Choice Quillmesh::update_offer(const update::State& state) {
    const theme::Theme& t = theme();
    const update::Release* release = updates.offered(state);
    const bool offered = release != nullptr;
    if (const auto* d = std::get_if<update::Downloading>(&state)) release = &d->release;
    if (const auto* r = std::get_if<update::Ready>(&state)) release = &r->release;
    if (!release) return update::Choice::None;

    gui::ModalOptions options;
    // 480 is the content width (the Dummy below), plus the 16 px padding on each side that is
    // pushed next.
    options.width = 480 + 2 * 16;
    // While it downloads or waits for the restart, only its buttons end it.
    options.close_on_escape = options.close_on_outside_click = offered;
    // Pushed before begin_modal so the window takes this padding. It is popped on both paths, at
    // once inside or in the else branch, to keep ImGui's style stack balanced.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 16));
    bool open = true;
    update::Choice choice = update::Choice::None;
    if (gui::begin_modal("update-available", open, options)) {
        ImGui::PopStyleVar();
        ImGui::Dummy(ImVec2(480, 0));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The 34 px logo square is grown by 12% on each side: 4.08 px, giving about 42 px. The
        // title group starts 44 px to the right of the logo's origin.
        const float grow = 34 * 0.12f;
        draw_logo(dl, {at.x - grow, at.y - grow, at.x + 34 + grow, at.y + 34 + grow});
        ImGui::SetCursorScreenPos(ImVec2(at.x + 44, at.y));
        ImGui::BeginGroup();
        title_line(update::offer_title(*release), 19, t.text);
        text_line("You have " + updater.running_version() + ".", 12.5f, t.text_dim);
        ImGui::EndGroup();
        // Continues below whichever is lower: the title group or the 34 px logo.
        ImGui::SetCursorScreenPos(ImVec2(at.x, std::max(ImGui::GetCursorScreenPos().y, at.y + 34)));

        ImGui::Dummy(ImVec2(0, 12));
        text_line("WHAT'S NEW", 11, t.text_faint);
        ImGui::Dummy(ImVec2(0, 4));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, t.surface.to_imgui());
        ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12.0f);
        release_notes_area("update-notes", t, release->notes, 240, 8);
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        ImGui::Dummy(ImVec2(0, 12));

        // The three branches follow the state: Downloading shows progress and Hide, Ready shows
        // the restart choices, and anything else (an offer or a failure) shows the install
        // choices.
        if (const auto* d = std::get_if<update::Downloading>(&state)) {
            ImGui::PushStyleColor(ImGuiCol_PlotHistogram, t.attention.to_imgui());
            ImGui::ProgressBar(d->progress, ImVec2(-1, 0), "");
            ImGui::PopStyleColor();
            text_line("Downloading and checking the update\u2026", 12, t.text_dim);
            ImGui::Dummy(ImVec2(0, 4));
            // The download can take minutes: the window steps aside, the Updates page keeps it.
            if (ImGui::Button("Hide", ImVec2(70, 30))) choice = update::Choice::Hide;
            placed("Hide");
        } else if (std::holds_alternative<update::Ready>(state)) {
            // Running tabs are summed over every project for the sentence about what a restart
            // closes.
            std::size_t open_tabs = 0;
            for (const Project& p : projects) open_tabs += running_tabs(p);
            text_line(update::ready_sentence(open_tabs), 12.5f, t.text_dim, true);
            if (const std::size_t working = working_agents(); working > 0)
                text_line(working_sentence(working), 12.5f, t.working, true);
            ImGui::Dummy(ImVec2(0, 8));
            if (filled_button("Restart now", t.attention, kOnGold, 110, 30)) choice = update::Choice::RestartNow;
            placed("Restart now");
            ImGui::SameLine();
            if (ImGui::Button("When I quit", ImVec2(100, 30))) choice = update::Choice::WhenIQuit;
            placed("When I quit");
        } else {
            // Why "Install now" did not get there, said where it was pressed; it can be pressed again.
            if (const auto* failed = std::get_if<update::Failed>(&state)) {
                text_line(failed->message, 12.5f, t.working, true);
                ImGui::Dummy(ImVec2(0, 8));
            }
            if (filled_button("Install now", t.attention, kOnGold, 110, 30)) choice = update::Choice::InstallNow;
            placed("Install now");
            ImGui::SameLine();
            if (ImGui::Button("Later", ImVec2(70, 30))) choice = update::Choice::Later;
            placed("Later");
            ImGui::SameLine();
            // Moves the 12-point link 7 px down within the row of 30 px buttons.
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 7);
            ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, 12));
            ImGui::PushStyleColor(ImGuiCol_Text, t.text_faint.to_imgui());
            // Sized to its text, so only the words take the click, not the rest of the row.
            if (ImGui::Selectable("Skip this version", false, 0, ImGui::CalcTextSize("Skip this version")))
                choice = update::Choice::Skip;
            ImGui::PopStyleColor();
            ImGui::PopFont();
            placed("Skip this version");
            if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        gui::end_modal();
    } else {
        ImGui::PopStyleVar();
    }
    // Closing the window counts as Later only while the release is merely offered. While
    // downloading or ready, closing gives no choice.
    if (!open && offered) choice = update::Choice::Later;
    return choice;
}

void Quillmesh::whats_new_window() {
    const theme::Theme& t = theme();
    gui::ModalOptions options;
    // 460 content width plus 16 px padding on each side, as in the offer window.
    options.width = 460 + 2 * 16;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 16));
    bool open = true, got_it = false;
    if (gui::begin_modal("whats-new", open, options)) {
        ImGui::PopStyleVar();
        ImGui::Dummy(ImVec2(460, 0));
        title_line("What's new in Quillmesh " + updates.whats_new->version, 19, t.text);
        ImGui::Dummy(ImVec2(0, 8));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, gui::Color::transparent().to_imgui());
        // Unlike the offer's notes on a rounded surface panel, these sit on a transparent
        // background, are taller (320) and use 0 for the last argument instead of 8.
        release_notes_area("whats-new-notes", t, updates.whats_new->notes, 320, 0);
        ImGui::PopStyleColor();
        ImGui::Dummy(ImVec2(0, 12));
        got_it = filled_button("Got it", t.attention, kOnGold, 90, 30);
        placed("Got it");
        gui::end_modal();
    } else {
        ImGui::PopStyleVar();
    }
    // Shown once: the file they came from is gone already.
    if (got_it || !open) updates.whats_new.reset();
}

}  // namespace app
