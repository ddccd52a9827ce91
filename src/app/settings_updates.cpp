// The Updates page: the running version with "Check now", what the updater is doing, the notes and
// install button of an available update, the download's progress, the restart of a ready one, and
// the switch for the automatic checks (the only change it reports).
#include <imgui.h>

#include "app/dialog_parts.h"
#include "app/quillmesh.h"
#include "app/quit_dialog.h"
#include "app/settings_widgets.h"
#include "platform/wording.h"

namespace app {

namespace {

// The text colour for labels drawn on the gold install button.
constexpr gui::Color kOnGold = gui::Color::hex(0x1a1202);

// Dim, and any value outside the named tones, falls back to the dimmed text colour.
gui::Color tone_color(const theme::Theme& t, update::Tone tone) {
    switch (tone) {
        case update::Tone::Green:
            return t.green;
        case update::Tone::Gold:
            return t.attention;
        case update::Tone::Orange:
            return t.working;
        case update::Tone::Dim:
            break;
    }
    return t.text_dim;
}

// A 180 × 32 gold button. Its rectangle is recorded under the Updates row, with its own label as
// the kind.
bool install_button(const theme::Theme& t, const char* label) {
    const bool clicked = filled_button(label, t.attention, kOnGold, 180, 32);
    set_placing_row("Updates");
    place_last_item(label);
    return clicked;
}

}  // namespace

bool Quillmesh::settings_updates(const theme::Theme& t) {
    page_title(t.text, t.text_dim, "Updates", "New versions come from the Quillmesh web site.");
    const update::State state = updater.get();
    // While a check or a download runs, or while an update is staged, Check now is greyed out, so
    // a second check cannot be started.
    const bool busy = std::holds_alternative<update::Checking>(state) ||
                      std::holds_alternative<update::Downloading>(state) || updates.staged_update.has_value();

    section(t.text_faint, "This " + std::string(platform::kMachineWord));
    settings_row(t, "Quillmesh " + updater.running_version(), "The version you are running.", [&](RowControl& at) {
        ImGui::BeginDisabled(busy);
        if (row_button(at, "Check now")) updates.check_now(updater, now(), settings.skipped_version, repaint_);
        ImGui::EndDisabled();
        return false;
    });

    // A state line is drawn only when it has text, coloured by its tone.
    if (const update::StateLine line = update::state_line(state); !line.text.empty())
        text_line(line.text, 12.5f, tone_color(t, line.tone), true);

    std::size_t open_tabs = 0;
    // Counts the running tabs across all projects for the restart sentence.
    for (const Project& p : projects) open_tabs += running_tabs(p);
    // Before anything that restarts: who would be cut off mid-task.
    auto restart_warnings = [&] {
        if (const std::string s = update::restart_sentence(open_tabs); !s.empty()) text_line(s, 12, t.text_faint, true);
        if (const std::size_t working = working_agents(); working > 0)
            text_line(working_sentence(working), 12, t.working, true);
    };

    // At most one of the available, downloading and ready branches runs in a frame, each with its
    // own controls.
    if (const auto* a = std::get_if<update::Available>(&state)) {
        ImGui::Dummy(ImVec2(0, 4));
        if (!a->release.notes.empty()) {
            // The panel colour and rounded corners are pushed just for the notes child and popped
            // right after it.
            ImGui::PushStyleColor(ImGuiCol_ChildBg, t.panel.to_imgui());
            ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
            // The notes box grows with its text up to 180 points tall, with 12 points of padding.
            release_notes_area("update-notes", t, a->release.notes, 180, 12);
            ImGui::PopStyleVar();
            ImGui::PopStyleColor();
            ImGui::Dummy(ImVec2(0, 8));
        }
        if (install_button(t, "Install update now"))
            updates.install_now(updater, a->release, settings.skipped_version, repaint_);
        restart_warnings();
    } else if (const auto* d = std::get_if<update::Downloading>(&state)) {
        ImGui::PushStyleColor(ImGuiCol_PlotHistogram, t.attention.to_imgui());
        // Width -1 fills the row, and the empty overlay replaces ImGui's percentage text.
        ImGui::ProgressBar(d->progress, ImVec2(-1, 0), "");
        ImGui::PopStyleColor();
        if (updates.restart_when_ready)
            text_line("Quillmesh restarts by itself when the download is checked.", 12, t.text_faint, true);
    } else if (std::holds_alternative<update::Ready>(state)) {
        if (install_button(t, "Restart to install")) updates.restart_to_install();
        restart_warnings();
    }

    // A staged update shows either the coming restart or that it waits for quit, whatever state
    // the updater reports.
    if (updates.staged_update)
        text_line(updates.staged_update->relaunch ? "Restarting to install\u2026" : "An update installs when you quit.",
                  12.5f, t.green, true);

    section(t.text_faint, "Automatic");
    // Only this switch's change is returned. The buttons above act directly on the updater and the
    // update state.
    return settings_row(t, "Check for updates",
                        "When Quillmesh opens and every few hours. You always choose when to install.",
                        [&](RowControl& at) { return setting_toggle(at, t, settings.update_check, "update_check"); });
}

}  // namespace app
