// Results of GitHub copies and pulls, and the two dialogs that start them.
#include "app/github_dialogs.h"

#include <imgui.h>

#include <algorithm>

#include "app/dialog_parts.h"
#include "app/quillmesh.h"
#include "bidi/bidi.h"
#include "cloud_sync/shareable_url.h"
#include "context/context.h"
#include "gui/fonts.h"
#include "gui/modal.h"
#include "platform/wording.h"

namespace app {

namespace {
// The words both dialogs use for the local computer, built once when the program starts.
const std::string kThisMachine = "this " + std::string(platform::kMachineWord);
}  // namespace

// Lines of the pull question, top to bottom: title, two explanations, then a warning for
// uncommitted files and one for a working agent, each added only when it applies. For example,
// behind 1 gives "Get 1 update from GitHub?" and behind 3 gives "Get 3 updates from GitHub?".
std::vector<DialogLine> pull_ask_lines(const std::string& name, std::uint32_t behind, std::uint32_t changed,
                                       bool agent_working) {
    std::vector<DialogLine> lines{
        {"Get " + std::to_string(behind) + " update" + (behind == 1 ? "" : "s") + " from GitHub?", Tone::Title, 0},
        {"Brings GitHub's newer version of " + name + " to " + kThisMachine + ". It only takes; nothing is sent to GitHub.",
         Tone::Secondary, 6},
        {"If a file changed here would be overwritten, or " + kThisMachine +
             " has its own new commits too, nothing changes and you'll be told why.",
         Tone::Secondary, 0},
    };
    // With changed 1 this reads "1 file is changed here…", and with changed 4 it reads "4 files
    // are changed here…".
    if (changed > 0)
        lines.push_back({std::to_string(changed) + (changed == 1 ? " file is" : " files are") +
                             " changed here and not committed. They stay as they are unless GitHub changed the same "
                             "files.",
                         Tone::Warning, 4});
    if (agent_working)
        lines.push_back(
            {"An agent is working in this project right now. Better to wait until it's done.", Tone::Warning, 4});
    return lines;
}

std::vector<DialogLine> get_ask_lines(const std::string& name, const cloud_sync::SharedProject& entry,
                                      const std::string& folder_shown) {
    return {
        {"Get " + name + " from GitHub?", Tone::Title, 0},
        {"A copy of the project is downloaded to " + kThisMachine + " and added to the sidebar. Nothing on GitHub changes.",
         Tone::Secondary, 6},
        {"From: " + entry.github.value_or(""), Tone::Faint, 4},
        {"Into: " + folder_shown, Tone::Faint, 0},
    };
}

// The name shown for a run's folder: a sidebar project with that exact path first, then a copy
// still in progress, and otherwise the path itself.
std::string run_display_name(const std::vector<Project>& projects,
                             const std::vector<cloud_sync::SharedProject>& copying, const std::string& folder) {
    for (const Project& p : projects)
        if (p.path == folder) return p.name;
    for (const cloud_sync::SharedProject& c : copying)
        if (c.path == folder) return c.name;
    return folder;
}

namespace {

// Text colour on the confirm button, which is filled with the theme's attention colour.
constexpr gui::Color kOnGold = gui::Color::hex(0x1a1202);

// Neither dialog goes away on Escape or a click beside it: only its buttons close it.
gui::ModalOptions question(float content_width) {
    // The dialog's width is the content width plus 16 on each side: question(400) gives 432.
    return {.width = content_width + 2 * 16.0f,
            .backdrop = gui::Color::premultiplied(0, 0, 0, 100),
            .close_on_escape = false,
            .close_on_outside_click = false};
}

// A Title line goes through title_line and skips the styling below. Warning lines use t.working,
// Faint lines a 12 px proportional font in t.text_faint, and the rest t.text_dim. Every push has
// its pop within the same line, so the style stack is even again after each line.
void draw_lines(const std::vector<DialogLine>& lines, const theme::Theme& t, float width) {
    for (const DialogLine& line : lines) {
        if (line.space_before > 0) ImGui::Dummy(ImVec2(0, line.space_before));
        if (line.tone == Tone::Title) {
            title_line(line.text, 16, t.text);
            continue;
        }
        const bool small = line.tone == Tone::Faint;
        const gui::Color color = line.tone == Tone::Warning ? t.working : small ? t.text_faint : t.text_dim;
        if (small) ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, 12));
        ImGui::PushStyleColor(ImGuiCol_Text, color.to_imgui());
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        ImGui::TextUnformatted(line.text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        if (small) ImGui::PopFont();
    }
}

// None means no button was clicked this frame, so the dialog stays open for the next one.
enum class Choice { None, Confirm, Cancel };

// Returns the button clicked in this frame. The spacer above keeps the row apart from the text.
Choice button_row(const char* confirm, const theme::Theme& t) {
    Choice choice = Choice::None;
    ImGui::Dummy(ImVec2(0, 10));
    if (filled_button(confirm, t.attention, kOnGold)) choice = Choice::Confirm;
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) choice = Choice::Cancel;
    return choice;
}

}  // namespace

// Runs each frame with the current project folders, so an added or closed project changes what
// git_sync watches. A change it sees asks for a repaint, so the sidebar updates without input.
void Quillmesh::git_watch() {
    std::vector<std::string> folders;
    folders.reserve(projects.size());
    for (const Project& p : projects) folders.push_back(p.path);
    git_sync.watch(folders, [repaint = repaint_] {
        if (repaint) repaint->request();
    });
}

// Each finished run gets a notice. Only runs that match a listed copy go on past the find. A pull
// has no entry there and stops after its notice.
void Quillmesh::github_results() {
    for (git_sync::RunResult& r : git_sync.take_results()) {
        show_notice(bidi::display_string(run_display_name(projects, pending_copies, r.folder)) + ": " + r.message);
        auto copy = std::find_if(pending_copies.begin(), pending_copies.end(),
                                 [&](const cloud_sync::SharedProject& c) { return c.path == r.folder; });
        if (copy == pending_copies.end()) continue;
        // Taken by value before the erase, which would leave the iterator dangling.
        cloud_sync::SharedProject done = *copy;
        pending_copies.erase(copy);
        // A failed copy is dropped from the list but never reaches the sidebar.
        if (r.ok) add_shared_project(done);
    }
}

void Quillmesh::pull_ask_step() {
    if (!pull_dialog) return;
    // The project may have been closed since the dialog opened; the stale index closes it.
    if (*pull_dialog >= projects.size()) {
        pull_dialog.reset();
        return;
    }
    const Project& project = projects[*pull_dialog];
    // A folder whose state git_sync does not know yet shows the counts of a default GitState.
    const git_sync::GitState state = git_sync.state(project.path).value_or(git_sync::GitState{});
    const std::uint64_t at = now_ms();
    // All tabs are judged at the same stamp, so one Working tab is enough for the warning.
    const bool working = std::any_of(project.tabs.begin(), project.tabs.end(),
                                     [&](const Tab& tab) { return tab.status(at) == TabStatus::Working; });
    const std::string name = bidi::display_string(project.name);
    Choice choice = Choice::None;
    bool open = true;
    if (gui::begin_modal("pull-ask", open, question(400))) {
        draw_lines(pull_ask_lines(name, state.behind, state.changed, working), theme(), 400);
        choice = button_row("Get updates", theme());
        gui::end_modal();
    }
    // Only a button closes the dialog; with no click it is drawn again next frame.
    if (choice == Choice::None) return;
    if (choice == Choice::Confirm) {
        // It warns but does not block: changed files and working agents are git's to judge.
        git_sync.pull(project.path);
        show_notice(name + ": getting the updates from GitHub\u2026");
    }
    pull_dialog.reset();
}

void Quillmesh::get_ask_step() {
    if (!get_dialog) return;
    // Copied because get_dialog is reset before the entry is used.
    const cloud_sync::SharedProject entry = *get_dialog;
    const std::string name = bidi::display_string(entry.name);
    Choice choice = Choice::None;
    bool open = true;
    if (gui::begin_modal("get-ask", open, question(440))) {
        draw_lines(get_ask_lines(name, entry, context::without_home(entry.path)), theme(), 440);
        choice = button_row("Get it", theme());
        gui::end_modal();
    }
    if (choice == Choice::None) return;
    get_dialog.reset();
    // Cancel, a missing link or one that is not shareable starts nothing; the dialog is closed
    // already.
    if (choice != Choice::Confirm || !entry.github || !cloud_sync::is_shareable_url(*entry.github)) return;
    // A second request for a folder already being copied starts nothing: list it once.
    const bool already = git_sync.busy(entry.path);
    // Asked even while busy, so it is git_sync's to decide what a second request does.
    git_sync.clone_into(*entry.github, entry.path);
    if (!already) pending_copies.push_back(entry);
    show_notice(name + ": copying from GitHub\u2026");
}

}  // namespace app
