// The central area: the welcome card, the closed-project notice, the empty project, and the panes
// (one, the grid, or the big pane). It also starts the terminals of the active project.
#include <imgui.h>

#include <algorithm>

#include "app/grid_layout.h"
#include "app/quillmesh.h"
#include "gui/shortcut.h"
#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

namespace {

constexpr gui::Color kPrimaryLabel = gui::Color::hex(0x1a1202);

// A button of a fixed size at a fixed place, whatever its label.
bool placed_button(const char* label, const gui::Rect& r, bool primary, const theme::Theme& t) {
    ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y0));
    if (primary) {
        ImGui::PushStyleColor(ImGuiCol_Button, t.attention.to_imgui());
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, t.attention.scaled(0.9f).to_imgui());
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, t.attention.scaled(0.8f).to_imgui());
        ImGui::PushStyleColor(ImGuiCol_Text, kPrimaryLabel.to_imgui());
    }
    bool clicked = ImGui::Button(label, ImVec2(r.width(), r.height()));
    if (primary) ImGui::PopStyleColor(4);
    return clicked;
}

gui::Rect centred(float cx, float cy, float w, float h) { return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }

}  // namespace

// The central area shows the background the window is cleared to.
gui::Color Quillmesh::background() const { return theme().bg; }

void Quillmesh::central_area(const gui::Rect& area, Actions& actions) {
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
    measure_pane_room(area);  // terminals started from now on fit their panes

    if (projects.empty()) {
        gui::Rect card = centred(cx, cy, 440, 250);
        theme::fill_rect(dl, card, t.surface, 12);
        theme::outline_rect(dl, card, t.border, 12, 1);
        // The logo's 40-px square grown by 12 % on every side.
        draw_logo(dl, centred(cx, card.y0 + 46, 49.6f, 49.6f));
        theme::text(dl, ImVec2(cx, card.y0 + 94), theme::Align::Centre, "Welcome to Quillmesh", 20, t.text);
        theme::text(dl, ImVec2(cx, card.y0 + 124), theme::Align::Centre,
                    "Open a project folder, then run Claude agents side by side.", 13, t.text_dim);
        if (placed_button("Open a project folder", centred(cx, card.y0 + 178, 190, 36), true, t)) open_project_dialog();
        std::string keys = gui::shortcut_label(gui::Shortcut::key('o')) + " open · " +
                           gui::shortcut_label(gui::Shortcut::key('t')) + " new agent · " +
                           gui::shortcut_label(gui::Shortcut::key('g')) + " grid";
        theme::text(dl, ImVec2(cx, card.y1 - 22), theme::Align::Centre, keys, 11, t.text_faint);
        return;
    }
    if (active >= projects.size()) return;
    Project& project = projects[active];
    if (project.closed) {
        theme::text(dl, ImVec2(cx, cy - 30), theme::Align::Centre, "This project is closed, its agents are stopped", 16,
                    t.text_dim);
        if (placed_button("Open project", centred(cx, cy + 10, 170, 32), true, t)) {
            select_project(active);  // its tab takes the keys, as when the sidebar reopens it
            save();
        }
        return;
    }

    for (std::size_t i = 0; i < project.tabs.size(); ++i) ensure_started(active, i);

    if (project.tabs.empty()) {
        theme::text(dl, ImVec2(cx, cy - 30), theme::Align::Centre, "No agents in this project yet", 16, t.text_dim);
        if (placed_button("+ Start Claude", {cx - 135, cy - 6, cx - 5, cy + 26}, true, t)) new_tab(TabKind::Claude);
        if (placed_button("+ Terminal", {cx + 5, cy - 6, cx + 135, cy + 26}, false, t)) new_tab(TabKind::Shell);
        if (placed_button("+ Start Codex", {cx - 135, cy + 34, cx - 5, cy + 66}, false, t)) new_tab(TabKind::Codex);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("OpenAI's coding agent, with OpenAI models");
        return;
    }

    bool big_here = maximized && std::any_of(project.tabs.begin(), project.tabs.end(),
                                             [&](const Tab& tab) { return tab.id == *maximized; });
    if (project.canvas && !big_here) {
        for (Action& a : board(area)) actions.push_back(std::move(a));
        return;
    }
    std::vector<std::uint64_t> ids = visible_tab_ids();
    std::vector<gui::Rect> rects = grid_rects(ids.size(), area);
    bool multi = ids.size() != 1 || maximized.has_value();
    Actions queued;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Project& shown = projects[active];  // a pane may not change the list, but look again anyway
        for (std::size_t k = 0; k < shown.tabs.size(); ++k) {
            if (shown.tabs[k].id != ids[i]) continue;
            ensure_started(active, k);
            Actions from_pane = pane(active, k, rects[i], multi);
            for (Action& a : from_pane) queued.push_back(std::move(a));
            break;
        }
    }
    for (Action& a : queued) actions.push_back(std::move(a));
}

}  // namespace app
