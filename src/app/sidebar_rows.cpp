// The rows of the sidebar's list: a project with its marks, the active project's tabs, and the
// sub-agents working for them. Rows only record requests; nothing changes while they draw.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/quillmesh.h"
#include "app/sidebar_menus.h"
#include "app/status_color.h"
#include "app/ui_text.h"
#include "bidi/bidi.h"
#include "context/context.h"
#include "gui/focus.h"
#include "painters/painters.h"
#include "term/terminal.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::Align;

// The rectangle of the last submitted ImGui item, in screen coordinates.
gui::Rect item_rect() {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return {a.x, a.y, b.x, b.y};
}

// A full-width row of the list that senses clicks and drags; `clicked`: released over it.
gui::Rect row_item(const char* id, float height, bool* clicked = nullptr) {
    // Width is at least 1 because ImGui does not accept a zero-size button.
    bool released = ImGui::InvisibleButton(id, {std::max(1.0f, ImGui::GetContentRegionAvail().x), height});
    if (clicked) *clicked = released;
    return item_rect();
}

// h and v are half the body's width and height: s of 15 gives a 13 × 10.1 outline, with a 3-pixel
// tab over the left 45% of its top that overlaps the body by 1 px.
void folder_glyph(ImDrawList* dl, ImVec2 c, float s, gui::Color color) {
    float h = (s - 2) / 2, v = 0.78f * (s - 2) / 2;
    theme::fill_rect(dl, {c.x - h, c.y - v, c.x - h + 0.45f * 2 * h, c.y - v + 3}, color, 2);
    theme::outline_rect(dl, {c.x - h, c.y - v + 2, c.x + h, c.y + v}, color, 2, 1.3f);
}

// The picture fills the square. Line art in the theme's own tone would vanish: it is drawn
// inverted when it is one colour, else on a plate of the other tone.
void icon_image(ImDrawList* dl, const project_icon::Icon& icon, const gui::Rect& square, bool light_theme,
                bool closed) {
    const gui::Texture* texture = icon.texture.get();
    // Light ink vanishes on a light theme and dark ink on a dark one; any other ink is drawn as it
    // is.
    const bool vanishes =
        (icon.ink == project_icon::Ink::Light && light_theme) || (icon.ink == project_icon::Ink::Dark && !light_theme);
    if (vanishes && icon.flipped) {
        texture = icon.flipped.get();
    } else if (vanishes) {
        // With no inverted copy, the plate is dark on light themes and light on dark ones, 2 px
        // larger than the square on each side.
        gui::Color plate = gui::Color::hex(light_theme ? 0x3c3c3c : 0xe1e1e1);
        theme::fill_rect(dl, {square.x0 - 2, square.y0 - 2, square.x1 + 2, square.y1 + 2}, plate, 4);
    }
    // A closed project's picture is dimmed by a grey premultiplied tint; an open one is drawn at
    // full colour.
    const gui::Color tint = closed ? gui::Color::premultiplied(110, 110, 110, 110) : gui::Color::rgb(255, 255, 255);
    dl->AddImage(texture->id(), {square.x0, square.y0}, {square.x1, square.y1}, {0, 0}, {1, 1}, tint.to_imgui());
}

// A push pin: a filled head above a crossbar, with a needle running down from its centre.
void pin_mark(ImDrawList* dl, float x, float m, gui::Color color) {
    dl->AddCircleFilled({x, m - 2.5f}, 2.8f, color.to_imgui());
    theme::segment(dl, {x - 3.5f, m + 0.5f}, {x + 3.5f, m + 0.5f}, color, 1.4f);
    theme::segment(dl, {x, m + 0.5f}, {x, m + 5}, color, 1.2f);
}

// A count with an arrow to its left, down for GitHub's new commits and up for unpushed ones.
void count_badge(ImDrawList* dl, float& x, float m, std::uint32_t count, bool down, gui::Color color) {
    const std::string text = std::to_string(count);
    theme::text(dl, {x, m}, Align::Right, text, 10.5f, color);
    x -= theme::text_extent(text, 10.5f).x + 5;
    const float d = down ? 1 : -1;
    theme::segment(dl, {x, m - 4.5f * d}, {x, m + 4 * d}, color, 1.4f);
    theme::segment(dl, {x - 3.2f, m + d}, {x, m + 4.2f * d}, color, 1.4f);
    theme::segment(dl, {x + 3.2f, m + d}, {x, m + 4.2f * d}, color, 1.4f);
    x -= 9;
}

// Marks are placed right to left in the order given, each moving x past itself; a changed mark is
// a 2.5-pixel dot taking 10 px.
void git_mark_row(ImDrawList* dl, const theme::Theme& t, float& x, float m, const std::vector<GitMark>& marks) {
    for (const GitMark& mark : marks) {
        switch (mark.kind) {
            case GitMark::Kind::Behind:
                count_badge(dl, x, m, mark.count, true, t.attention);
                break;
            case GitMark::Kind::Ahead:
                count_badge(dl, x, m, mark.count, false, t.text_dim);
                break;
            case GitMark::Kind::Changed:
                dl->AddCircleFilled({x - 2, m}, 2.5f, t.text_faint.to_imgui());
                x -= 10;
                break;
        }
    }
}

}  // namespace

void Quillmesh::project_row(std::size_t j, SidebarRequests& requests, std::vector<RegisteredRow>& rows_drawn) {
    const theme::Theme& t = theme();
    const Project& p = projects[j];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushID(int(j));

    // A 7-pixel divider goes between the last pinned project and the first unpinned one; it is not
    // added to rows_drawn, so it is never a drop slot.
    if (j > 0 && projects[j - 1].pinned && !p.pinned) {
        gui::Rect strip = row_item("##pin-gap", 7);
        float mid = std::floor((strip.y0 + strip.y1) / 2);
        theme::crisp_segment(dl, {strip.x0 + 6, mid}, {strip.x1 - 6, mid}, t.border);
    }

    std::vector<TabStatus> statuses;
    // Every tab's status is taken at one now_ms and summarised once for the row's marks.
    for (const Tab& tab : p.tabs) statuses.push_back(tab.status(now_ms()));
    TabSummary summary = summarize(statuses);

    const RowMetrics size = row_metrics(rows);
    bool clicked = false;
    gui::Rect r = row_item("##project", size.height, &clicked);
    const bool hovered = ImGui::IsItemHovered();
    // Each drawn row is recorded with its project index so drop_dragged_project can turn the
    // pointer into a slot after the list.
    rows_drawn.push_back({j, r});
    // Holding the row while the left button drags starts a drag of this project; it stays set
    // until a release in drop_dragged_project.
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) dragged_project = j;
    const bool is_active = j == active;

    // The dragged row's outline wins over the active fill, which wins over the hover fill.
    if (dragged_project == j)
        theme::outline_rect(dl, r, t.accent, 6, 1);
    else if (is_active)
        theme::fill_rect(dl, r, t.hover, 6);
    else if (hovered)
        theme::fill_rect(dl, r, t.surface, 6);
    if (std::optional<gui::Color> bar = project_color(p.color))
        theme::fill_rect(dl, {r.x0, r.y0 + 6, r.x0 + 3, r.y1 - 6}, *bar, 2);

    const float m = (r.y0 + r.y1) / 2;
    // x is the right-hand cursor: each mark below is drawn ending at x and moves it left, so later
    // marks sit further in.
    float x = r.x1 - 10;
    // The marks follow the word rather than being drawn over it.
    // The demo scene's folders are only names.
    const process::FolderState folder =
        screenshot_mode() ? process::FolderState{} : folder_presence_.state(p.path, now());
    const bool no_folder = !folder.folder();
    if (const std::optional<RowWord> word = project_row_word(folder, p.closed, p.muted)) {
        theme::text(dl, {x, m}, Align::Right, word->text, 10.5f, word->warning ? t.red : t.text_faint);
        x -= theme::text_extent(word->text, 10.5f).x + 8;
    }

    const float s = size.icon, cx = r.x0 + 6 + s / 2;
    std::optional<std::string> custom;
    if (auto chosen = icons.find(p.path); chosen != icons.end()) custom = chosen->second;
    if (std::optional<project_icon::Icon> icon = project_icons.get(p.path, custom))
        icon_image(dl, *icon, {cx - s / 2, m - s / 2, cx + s / 2, m + s / 2}, t.light, p.closed);
    else
        folder_glyph(dl, {cx, m}, s, p.closed || no_folder ? t.text_faint : is_active ? t.attention : t.text_dim);

    if (summary.working > 0) {
        theme::text(dl, {x, m}, Align::Right, std::to_string(summary.working), 11, t.working);
        draw_working_loop(dl, {x - 19, m}, 14, t.working, ImGui::GetTime());
        // A repaint is asked for after kStatusFrameMs so the loop keeps moving while nothing else
        // changes.
        if (repaint_) repaint_->animate_after(kStatusFrameMs);
        x -= 34;
    }
    if (summary.asking) {
        // s swings between 0 and 1 about every 2.6 s (a period of 2π/2.4), pulsing the strength of
        // the pill's fill and outline.
        const double s = 0.5 + 0.5 * std::sin(2.4 * ImGui::GetTime());
        const float w = theme::text_extent("Needs you", 11).x;
        gui::Rect pill{x - w - 16, m - 10, x, m + 10};
        const float round = t.retro ? 0 : 6;
        theme::fill_rect(dl, pill, t.attention.scaled(float(0.14 + 0.1 * s)), round);
        theme::outline_rect(dl, pill, t.attention.scaled(float(0.35 + 0.25 * s)), round, 1);
        theme::text(dl, theme::centre_of(pill), Align::Centre, "Needs you", 11, t.attention);
        if (repaint_) repaint_->animate_after(kStatusFrameMs);
        x = pill.x0 - 8;
    }
    if (summary.unseen) {
        dl->AddCircleFilled({x, m}, 3.5f, t.unseen.to_imgui());
        x -= 12;
    }
    if (p.pinned) {
        pin_mark(dl, x, m, t.text_faint);
        x -= 12;
    }
    const std::optional<git_sync::GitState> git = git_sync.state(p.path);
    git_mark_row(dl, t, x, m, git_marks(git));

    std::string name = elide(bidi::display_string(p.name), size.name_chars);
    // The name is clipped where the marks begin, but keeps at least 40 px from the row's left even
    // when the marks reach further.
    dl->PushClipRect({r.x0, r.y0}, {std::max(x, r.x0 + 40), r.y1}, true);
    theme::text(dl, {r.x0 + 12 + size.icon, m}, Align::Left, name, ui_text(settings.ui_size, size.text),
                is_active ? t.text : t.text_dim);
    dl->PopClipRect();

    // No tooltip shows while any project is being dragged.
    if (hovered && !dragged_project)
        ImGui::SetTooltip("%s", project_row_tooltip(context::without_home(p.path), git, folder).c_str());
    // A press that became a drag is no click, even when it ends on its own row.
    if (clicked && !dragged_project) requests.select_project = j;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("project-menu");
    project_menu(j, requests);

    // Only the active project lists its tabs, drawn under its row and inside this row's id scope.
    if (is_active) {
        for (std::size_t k = 0; k < p.tabs.size(); ++k) tab_row(k, requests);
        ImGui::Dummy({1, 4});
    }
    ImGui::PopID();
}

void Quillmesh::tab_row(std::size_t k, SidebarRequests& requests) {
    const theme::Theme& t = theme();
    Project& p = projects[active];
    const Tab& tab = p.tabs[k];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The id comes from the tab's id rather than its position, so a tab's widget state follows it
    // when the tabs are reordered.
    ImGui::PushID(gui::widget_id("sidebar-tab", tab.id).c_str());

    // A tab with a parent is a worker: it is indented 12 px and marked with an arrow.
    const bool worker = tab.parent.has_value();
    const float i = worker ? 12 : 0;
    bool clicked = false;
    gui::Rect r = row_item("##tab", 22, &clicked);
    const bool hovered = ImGui::IsItemHovered();
    const float m = (r.y0 + r.y1) / 2;
    gui::Rect back{r.x0 + 4, r.y0 + 1, r.x1 - 4, r.y1 - 1};
    if (k == p.active_tab)
        theme::fill_rect(dl, back, t.surface, 4);
    else if (hovered)
        theme::fill_rect(dl, back, t.surface.scaled(0.6f), 4);
    if (worker) theme::text(dl, {r.x0 + 22, m}, Align::Left, "↳", 11, t.text_faint);

    const TabStatus status = tab.status(now_ms());
    // A working tab shows the animated loop and keeps frames coming; any other status is a dot in
    // its status colour.
    if (status == TabStatus::Working) {
        draw_working_loop(dl, {r.x0 + 30 + i, m}, 11, t.working, ImGui::GetTime());
        if (repaint_) repaint_->animate_after(kStatusFrameMs);
    } else {
        dl->AddCircleFilled({r.x0 + 30 + i, m}, 3, status_color(t, status).to_imgui());
    }
    theme::text(dl, {r.x0 + 40 + i, m}, Align::Left, tab_row_title(bidi::display_string(tab.display_title()), worker),
                ui_text(settings.ui_size, 12), k == p.active_tab ? t.text : t.text_dim);
    if (status == TabStatus::YourMove) {
        const float w = theme::text_extent("Your move", 10).x;
        gui::Rect pill{r.x1 - w - 18, m - 8, r.x1 - 6, m + 8};
        theme::fill_rect(dl, pill, t.panel, 8);
        theme::fill_rect(dl, pill, t.attention.scaled(0.18f), 8);
        theme::text(dl, {pill.x0 + 6, m}, Align::Left, "Your move", 10, t.attention);
    }
    if (hovered) {
        // An agent that left its tab's foreground (it exited to the shell) is not continued.
        const bool continued = tab.limit_waiting && tab.terminal && tab.terminal->command_in_foreground();
        ImGui::SetTooltip("%s", tab_row_tooltip(status, continued, tab.limit_reset_ms, now_ms()).c_str());
    }
    // A click asks to select this tab by project and position; run_sidebar_requests checks both
    // indices again before using them.
    if (clicked) requests.select_tab = {{active, k}};
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("tab-menu");
    // The menu is told whether the tab is a Claude tab and whether it is anything other than a
    // shell; a choice becomes a request keyed by this tab's id.
    if (std::optional<TabAction> action = tab_menu(t, tab.kind == TabKind::Claude, tab.kind != TabKind::Shell, input_))
        requests.tab_action = {{tab.id, *action}};

    // Only sub-agents that subagent_listed accepts at this moment get a row; i stays their index
    // in the full list.
    for (std::size_t i = 0; i < tab.subagents.size(); ++i)
        if (subagent_listed(tab.subagents[i], now_ms())) subagent_row(i, tab.subagents[i], requests);
    ImGui::PopID();
}

void Quillmesh::subagent_row(std::size_t i, const subagents::SubAgent& agent, SidebarRequests& requests) {
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushID(int(i));  // keys may be empty before a session names them
    bool clicked = false;
    gui::Rect r = row_item("##subagent", 20, &clicked);
    const bool hovered = ImGui::IsItemHovered();
    const float m = (r.y0 + r.y1) / 2;
    if (hovered) theme::fill_rect(dl, {r.x0 + 4, r.y0 + 1, r.x1 - 4, r.y1 - 1}, t.surface.scaled(0.6f), 4);
    if (agent.running) {
        // The dot's strength pulses between 0.45 and 1 about once a second, since |sin 3t| repeats
        // every π/3 s.
        float pulse = float(0.45 + 0.55 * std::abs(std::sin(3 * ImGui::GetTime())));
        dl->AddCircleFilled({r.x0 + 44, m}, 2.5f, t.working.scaled(pulse).to_imgui());
        if (repaint_) repaint_->animate_after(kStatusFrameMs);
    } else {
        theme::text(dl, {r.x0 + 44, m}, Align::Centre, "✓", 9.5f, t.text_faint);
    }
    theme::text(dl, {r.x0 + 52, m}, Align::Left, subagent_row_text(bidi::display_string(agent.description)),
                ui_text(settings.ui_size, 11), agent.running ? t.text_dim : t.text_faint);
    if (hovered)
        ImGui::SetTooltip("%s · %s\n%s\nClick to watch it", agent.description.c_str(), agent.agent_type.c_str(),
                          agent.current.c_str());
    // Clicking the row and choosing from its watch menu make the same request, which opens a
    // window for this transcript unless one is already open.
    SubAgentRef ref{agent.description, agent.agent_type, agent.transcript};
    if (clicked) requests.open_subagent = ref;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("watch-menu");
    if (watch_menu(t, input_)) requests.open_subagent = ref;
    ImGui::PopID();
}

}  // namespace app
