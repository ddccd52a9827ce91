// Keeping time without drawing: the housekeeping runs on a timer between frames and asks for a
// frame only when what it found shows; terminals learn after each frame whether they are shown.
#include "app/quillmesh.h"
#include "term/terminal.h"

namespace app {

ShownFacts Quillmesh::shown_facts() {
    ShownFacts facts;
    const std::uint64_t now = now_ms();
    std::size_t tabs = 0;
    for (const Project& project : projects) tabs += project.tabs.size();
    facts.tabs.reserve(tabs);
    facts.branches.reserve(projects.size());
    for (const Project& project : projects) {
        facts.branches.push_back(project.branch);
        for (const Tab& tab : project.tabs) {
            ShownFacts::TabFacts t{tab.id, tab.status(now), tab.display_title(), tab.limit_waiting, tab.session_id};
            t.subagents = tab.subagents.size();
            for (const auto& agent : tab.subagents) t.running_subagents += agent.running;
            facts.tabs.push_back(std::move(t));
        }
    }
    if (notice) facts.notice = notice->text;
    facts.your_move_note = your_move_note;
    facts.working_agents = working_agents();
    return facts;
}

void Quillmesh::housekeeping() {
    // Screenshot runs draw every frame anyway.
    if (screenshot_mode()) return;
    ++frame_;
    tick();
    ShownFacts now = shown_facts();
    if (now != drawn_facts_ && repaint_) repaint_->request();
}

void Quillmesh::frame_done() {
    const bool window_shows = !window_ || !window_->minimized();
    for (Project& project : projects)
        for (Tab& tab : project.tabs)
            if (tab.terminal) tab.terminal->frame_done(window_shows);
    drawn_facts_ = shown_facts();
}

}  // namespace app
