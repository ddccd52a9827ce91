// The top bar: the project row above the tab strip, or one row with the product name when no
// project is active. What was chosen is applied once both rows are drawn.
#include <imgui.h>

#include <algorithm>
#include <optional>

#include "app/quillmesh.h"
#include "app/topbar_choice.h"
#include "app/topbar_layout.h"
#include "app/view_switch.h"
#include "bidi/bidi.h"
#include "context/context.h"
#include "painters/painters.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

constexpr std::string_view kShowSidebar = "⟩";

// The button that brings a hidden sidebar back, vertically centred on cy. Its right edge goes to
// `right`.
bool show_sidebar_button(const theme::Theme& t, float x, float cy, float& right) {
    float height = std::max(20.0f, theme::text_extent(kShowSidebar, 14).y + 4);
    ImGui::SetCursorScreenPos(ImVec2(x, cy - height * 0.5f));
    std::string hover = "Show the sidebar (" + gui::shortcut_label(keys::sidebar()) + ")";
    bool clicked = small_icon(kShowSidebar, hover, t);
    right = ImGui::GetItemRectMax().x;
    return clicked;
}

// The text, or as many of its first characters as fit in `width` followed by "…".
std::string fitted(const std::string& text, float size, float width) {
    if (theme::text_extent(text, size).x <= width) return text;
    for (std::size_t n = utf8_text::decode(text).size(); n > 1; --n) {
        std::string cut = elide(text, n - 1);
        if (theme::text_extent(cut, size).x <= width) return cut;
    }
    return elide(text, 1);
}

}  // namespace

void Quillmesh::topbar(const gui::Rect& area, Actions& actions) {
    const theme::Theme& t = theme();
    if (active >= projects.size()) {
        float cy = area.y0 + topbar_row_height(false) * 0.5f, x = area.x0;
        if (hide_sidebar) {
            if (show_sidebar_button(t, x, cy, x)) hide_sidebar = false;
            x += ImGui::GetStyle().ItemSpacing.x;
        }
        theme::text(ImGui::GetWindowDrawList(), ImVec2(x, cy), theme::Align::Left, "Quillmesh",
                    active_theme_.style().text_size.body, t.text_dim);
        return;
    }

    TopbarChoice choice;
    project_row({area.x0, area.y0, area.x1, area.y0 + kProjectRowHeight}, choice);
    float strip_top = area.y0 + kProjectRowHeight + kTopbarRowGap;
    tab_strip({area.x0, strip_top, area.x1, strip_top + kTabStripHeight}, choice, actions);

    Project& project = projects[active];
    if (choice.view) {
        project.canvas = *choice.view == ViewMode::Board;
        project.grid = *choice.view == ViewMode::Grid;
        maximized.reset();
    }
    if (choice.tab && *choice.tab < project.tabs.size()) {
        project.active_tab = *choice.tab;
        focus_request = project.tabs[*choice.tab].id;
        card_to_show_ = focus_request;  // on the board too
        maximized.reset();
    }
    if (choice.new_tab) new_tab(*choice.new_tab);
}

void Quillmesh::project_row(const gui::Rect& row, TopbarChoice& choice) {
    const theme::Theme& t = theme();
    const Project& project = projects[active];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float cy = (row.y0 + row.y1) * 0.5f;

    // The view switch keeps the right end; the rest is cut off before it in a narrow window.
    float switch_x = std::max(row.x0, row.x1 - view_switch_width());
    ImGui::SetCursorScreenPos(ImVec2(switch_x, cy - kViewSwitchHeight * 0.5f));
    ViewSwitchClick view = view_switch(t, view_mode_of(project));
    if (view.clicked) choice.view = view.mode;

    float clip_right = std::max(row.x0, switch_x - gap);
    ImGui::PushClipRect(ImVec2(row.x0, row.y0), ImVec2(clip_right, row.y1), true);
    float x = row.x0;
    if (hide_sidebar) {
        if (show_sidebar_button(t, x, cy, x)) hide_sidebar = false;
        x += gap;
    }
    // A long name is cut with "…" before the view switch; the folder and the branch share what is
    // left, each cut with "…" or left out.
    std::string name = fitted(bidi::display_string(project.name), 14, clip_right - x);
    theme::text(dl, ImVec2(x, cy), theme::Align::Left, name, 14, t.text);
    x += theme::text_extent(name, 14).x + gap;

    std::string folder = elide(context::without_home(project.path), 48);
    std::optional<float> branch_width;
    if (project.branch) branch_width = theme::text_extent(*project.branch, 11.5f).x;
    const ProjectRowRoom room = share_project_row(clip_right - x, gap, theme::text_extent(folder, 11.5f).x, branch_width);
    if (room.folder > 0) {
        folder = fitted(folder, 11.5f, room.folder);
        theme::text(dl, ImVec2(x, cy), theme::Align::Left, folder, 11.5f, t.text_faint);
        x += theme::text_extent(folder, 11.5f).x + gap;
    }

    if (project.branch && room.branch > 0) {
        const std::string branch = fitted(*project.branch, 11.5f, room.branch);
        // The branch mark is painted: a fallback font's glyph came out cut at this size.
        ImVec2 size = theme::text_extent(branch, 11.5f);
        float h = std::max(size.y, kBranchMark);
        const float mark = x + kBranchPad;
        line_icon(dl, "git-branch", {mark, cy - kBranchMark * 0.5f, mark + kBranchMark, cy + kBranchMark * 0.5f},
                  t.text_dim);
        theme::text(dl, ImVec2(mark + kBranchMark + kBranchMarkGap, cy), theme::Align::Left, branch, 11.5f, t.text_dim);
        theme::outline_rect(dl, {x, cy - h * 0.5f - 2, x + branch_chip_width(size.x), cy + h * 0.5f + 2}, t.border, 8,
                            1);
    }
    ImGui::PopClipRect();
}

}  // namespace app
