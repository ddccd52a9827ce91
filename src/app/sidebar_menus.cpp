// The sidebar's context menus: a project's (with its colour submenu), a tab's and a
// sub-agent's. Choices fill the sidebar's requests; only the file manager and the editors
// start at once.
#include "app/sidebar_menus.h"

#include <imgui.h>

#include "app/context_menu.h"
#include "app/quillmesh.h"
#include "app/sidebar_menu_model.h"
#include "links/open.h"
#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

namespace {

// The eight colours, then "No colour". A choice sets the colour even when it is the current one.
std::optional<std::optional<std::uint8_t>> colour_rows(const theme::Theme& t, std::optional<std::uint8_t> current) {
    // The outer optional records whether any row was clicked this frame. The inner one holds the
    // colour index, or nullopt for "No colour". A disengaged result means nothing was chosen.
    std::optional<std::optional<std::uint8_t>> chosen;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < kProjectColorCount; ++i) {
        const ProjectColor& c = project_colors()[i];
        // The ID push gives each of the eight buttons a distinct ID even though they all share the
        // label "##colour".
        ImGui::PushID(int(i));
        bool clicked = ImGui::InvisibleButton("##colour", {130, 22});
        ImGui::PopID();
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        // `m` is the row's vertical middle; the swatch, the ring and the name are all centred on
        // it.
        float m = (a.y + b.y) / 2;
        if (ImGui::IsItemHovered()) theme::fill_rect(dl, {a.x, a.y, b.x, b.y}, t.hover, 4);
        dl->AddCircleFilled({a.x + 12, m}, 6, c.color.to_imgui(), 24);
        // An optional compared with an index is true only when it is engaged and equal, so a
        // project with no colour gets no ring.
        if (current == i) dl->AddCircle({a.x + 12, m}, 8.5f, t.text.to_imgui(), 24, 1.2f);
        theme::text(dl, {a.x + 26, m}, theme::Align::Left, c.name, 12.5f, t.text);
        if (clicked) chosen.emplace(std::uint8_t(i));
    }
    menu_separator(t, 130);
    bool none = ImGui::InvisibleButton("##no-colour", {130, 22});
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    if (ImGui::IsItemHovered()) theme::fill_rect(dl, {a.x, a.y, b.x, b.y}, t.hover, 4);
    theme::text(dl, {a.x + 26, (a.y + b.y) / 2}, theme::Align::Left, "No colour", 12.5f, t.text);
    // In place: assigning a disengaged inner optional makes GCC 12 warn of an uninitialised read.
    if (none) chosen.emplace(std::nullopt);
    return chosen;
}

}  // namespace

std::optional<TabAction> tab_menu(const theme::Theme& t, bool claude, bool agent, gui::FrameInput* input) {
    // When the popup is not open, it draws nothing and reports no choice.
    if (!begin_context_menu("tab-menu", input)) return std::nullopt;
    std::optional<TabAction> chosen;
    std::vector<TabEntry> entries = tab_menu_entries(claude, agent);
    for (const TabEntry& e : entries) {
        // A separator goes in front of Close, so that row stays apart from the others.
        if (e.action == TabAction::Close) menu_separator(t);
        if (menu_item(t, e.glyph, e.label, e.shortcut, true, e.danger)) chosen = e.action;
    }
    end_context_menu(chosen.has_value());
    return chosen;
}

bool watch_menu(const theme::Theme& t, gui::FrameInput* input) {
    if (!begin_context_menu("watch-menu", input)) return false;
    bool chosen = menu_item(t, "◉", "Watch it", std::nullopt, true, false);
    end_context_menu(chosen);
    return chosen;
}

// Clicks only fill `requests`, to be carried out after the list, except the file manager and
// editor rows, which call open_link at once.
void Quillmesh::project_menu(std::size_t j, SidebarRequests& requests) {
    if (!begin_context_menu("project-menu", input_)) return;
    const theme::Theme& t = theme();
    const Project& p = projects[j];
    // Gathered only while the menu is open: the editor lookup reads PATH.
    ProjectMenuFacts facts;
    facts.pinned = p.pinned;
    facts.muted = p.muted;
    facts.closed = p.closed;
    // Counts as a custom icon exactly when use_icon has stored an entry under this project's path.
    facts.custom_icon = icons.count(p.path) > 0;
    facts.editors = installed_editors(&links::installed);
    // facts.git stays empty when git_sync has no state for the path, and then no git rows are
    // built.
    if (std::optional<git_sync::GitState> git = git_sync.state(p.path))
        facts.git = GitFacts{git->is_repo, git->linked, git->behind, git_sync.busy(p.path)};

    bool chosen = false;
    for (const ProjectEntry& e : project_menu_entries(facts)) {
        using C = ProjectChoice;
        if (e.choice == C::Separator) {
            menu_separator(t);
            continue;
        }
        if (e.choice == C::Colour) {
            // The colour rows are drawn only while submenu_row reports the submenu open. The inner
            // end_context_menu is told whether a colour was picked, so that nested popup can
            // close.
            if (submenu_row(t, "", e.label, "colour-menu")) {
                auto colour = colour_rows(t, p.color);
                if (colour) {
                    // Stores the project index with the inner optional; an empty inner value asks
                    // to clear the colour.
                    requests.set_color = {{j, *colour}};
                    chosen = true;
                }
                end_context_menu(colour.has_value());
            }
            continue;
        }
        // Rows that were not clicked this frame are skipped; any click marks the menu as chosen
        // before the dispatch.
        if (!menu_item(t, "", e.label, std::nullopt, e.enabled, false)) continue;
        chosen = true;
        switch (e.choice) {
            case C::TogglePin:
                requests.toggle_pin = j;
                break;
            case C::ToggleMute:
                requests.toggle_mute = j;
                break;
            case C::PickIcon:
                requests.icon = {{j, IconChoice::Pick}};
                break;
            case C::AutomaticIcon:
                requests.icon = {{j, IconChoice::Automatic}};
                break;
            case C::Pull:
                requests.pull = j;
                break;
            case C::SeeChanges:
                requests.see_changes = j;
                break;
            case C::ShowFolder:
                open_link(links::File{p.path, std::nullopt, std::nullopt}, "default");
                break;
            case C::OpenInEditor:
                open_link(links::File{p.path, std::nullopt, std::nullopt}, e.editor);
                break;
            case C::OpenProject:
                requests.select_project = j;
                break;
            case C::CloseProject:
                requests.close_project = j;
                break;
            case C::Remove:
                requests.remove = j;
                break;
            // Listed so the switch covers every enumerator. Separator and Colour are handled
            // above, and GettingUpdates has no action.
            case C::Separator:
            case C::Colour:
            case C::GettingUpdates:
                break;
        }
    }
    // A click on any row, including a colour, closes the project menu.
    end_context_menu(chosen);
}

}  // namespace app
