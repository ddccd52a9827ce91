// Keeping time without drawing: the housekeeping runs on a timer between frames and asks for a
// frame only when what it found shows; terminals learn after each frame whether they are shown.
#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "gui/settling.h"
#include "term/terminal.h"

namespace app {

ShownFacts Quillmesh::shown_facts() {
    ShownFacts facts;
    const std::uint64_t now = now_ms();
    std::size_t tabs = 0;
    for (const Project& project : projects) tabs += project.tabs.size();
    facts.tabs.reserve(tabs);
    facts.branches.reserve(projects.size());
    facts.projects.reserve(projects.size());
    facts.folders.reserve(projects.size());
    facts.active = active;
    for (const Project& project : projects) {
        facts.projects.push_back(project.name);
        facts.folders.push_back(screenshot_mode() ? process::FolderState{}
                                                  : folder_presence_.state(project.path, Quillmesh::now()));
        facts.branches.push_back(project.branch);
        for (const Tab& tab : project.tabs) {
            ShownFacts::TabFacts t{tab.id, tab.status(now), tab.display_title(), tab.limit_waiting, tab.session_id};
            t.subagents = tab.subagents.size();
            for (const auto& agent : tab.subagents) t.running_subagents += agent.running;
            facts.tabs.push_back(std::move(t));
        }
    }
    if (notice) facts.notice = notice->text;
    if (settings_open && settings_page == SettingsPage::Sync && icloud_sync) facts.sync_round = cloud_sync.rounds();
    facts.your_move_note = your_move_note;
    facts.working_agents = working_agents();
    return facts;
}

namespace {

constexpr int kSettlingFrames = 3;

std::uint64_t ms_until(Instant when, Instant now) {
    if (when <= now) return 0;
    return std::uint64_t(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

}  // namespace

void Quillmesh::frame_at(Instant when) {
    if (repaint_) repaint_->request_after(ms_until(when, now()));
}

void Quillmesh::wake_at(Instant when) {
    if (repaint_) repaint_->wake_after(ms_until(when, now()));
}

void Quillmesh::housekeeping() {
    // Screenshot runs draw every frame anyway.
    if (screenshot_mode()) return;
    ++frame_;
    tick();
    update_check_step();
    icloud_step();
    ShownFacts now = shown_facts();
    if (now != drawn_facts_ && repaint_) repaint_->request();
    wake_for_folders();
}

// A project folder removed outside is marked in an idle window too: the housekeeping looks again
// when the last look grows stale.
void Quillmesh::wake_for_folders() {
    if (!projects.empty() && !screenshot_mode()) wake_at(now() + FolderPresence::kRecheck);
}

void Quillmesh::frame_done(ShownFacts drawn) {
    const bool window_shows = !window_ || !window_->minimized();
    for (Project& project : projects)
        for (Tab& tab : project.tabs)
            if (tab.terminal) tab.terminal->frame_done(window_shows);
    // A step after the panels (a picked folder, a worker's new tab, a notice) changed what they
    // show: the next frame draws it, without waiting for input.
    if (shown_facts() != drawn && repaint_) repaint_->request();
    drawn_facts_ = std::move(drawn);
    // A tooltip whose text changed, or a dialog in its first frame, shows right only in the next
    // one. A window that never settles (its content following its size) gets no endless frames.
    if (!gui::windows_settling())
        settling_frames_ = 0;
    else if (settling_frames_++ < kSettlingFrames && repaint_)
        repaint_->request();
    wake_for_folders();
}

}  // namespace app
