// The sidebar's body: the header, the tools row, the list of projects, and the bottom strip with
// the Settings button. Clicks are collected as requests and carried out after the list.
#include <imgui.h>

#include <algorithm>

#include "app/quillmesh.h"
#include "app/ui_text.h"
#include "gui/shortcut.h"
#include "painters/painters.h"
#include "theme/paint.h"
#include "update/version.h"
#include "voice/call.h"

namespace app {

namespace {

using theme::Align;

// Inset of the sidebar's content from the panel's edges.
constexpr float kMarginX = 10, kMarginY = 8;
// Height kept at the panel's bottom for the Settings button.
constexpr float kBottomStrip = 32;

// Appends the shortcut's label in parentheses, for tooltips.
std::string with_keys(std::string_view text, const gui::Shortcut& keys) {
    return std::string(text) + " (" + gui::shortcut_label(keys) + ")";
}

// Width small_icon takes for a glyph.
float small_icon_width(std::string_view glyph) { return std::max(20.0f, theme::text_extent(glyph, 14).x + 8); }

// A clickable square of the tools row with the hover fill; returns the click.
bool tool_square(const char* id, const gui::Rect& r, bool lit, gui::Color fill) {
    ImGui::SetCursorScreenPos({r.x0, r.y0});
    bool clicked = ImGui::InvisibleButton(id, {r.width(), r.height()});
    // The fill shows while `lit` as well as on hover, so a tool that is on stays marked.
    if (lit || ImGui::IsItemHovered()) theme::fill_rect(ImGui::GetWindowDrawList(), r, fill, 4);
    return clicked;
}

void tooltip(const std::string& text) {
    // Applies to the last item submitted, so it must follow the control it describes.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

}  // namespace

void Quillmesh::sidebar(const gui::Rect& panel) {
    take_picked_icon();
    // The max calls keep `inner` from turning inside out when the panel is narrower or shorter
    // than the margins.
    gui::Rect inner{panel.x0 + kMarginX, panel.y0 + kMarginY, std::max(panel.x0 + kMarginX, panel.x1 - kMarginX),
                    std::max(panel.y0 + kMarginY, panel.y1 - kMarginY)};
    float y = inner.y0 + 4;
    sidebar_header({inner.x0, y, inner.x1, y + 20});
    y += 20 + 10;
    sidebar_tools({inner.x0, y, inner.x1, y + 20});
    y += 20 + 2;

    SidebarRequests requests;
    std::vector<RegisteredRow> rows;
    // The list stops 40 points above the inner bottom to leave room for the bottom strip, but
    // never ends above its own top.
    float list_bottom = std::max(y, inner.y1 - 40);
    ImGui::SetCursorScreenPos({inner.x0, y});
    // A zero height would ask ImGui for all the room left.
    ImGui::BeginChild("sidebar-list", {std::max(1.0f, inner.width()), std::max(1.0f, list_bottom - y)}, false,
                      ImGuiWindowFlags_NoBackground);
    // Clicks are only collected into `requests` and rows registered; they are acted on after
    // EndChild.
    sidebar_list(requests, rows);
    ImGui::EndChild();

    // Dropping a dragged project uses the rows registered this frame, so it must come after the
    // list.
    drop_dragged_project(rows);
    run_sidebar_requests(requests);
    // The strip is placed from the panel's bottom edge rather than `inner`, kBottomStrip tall.
    sidebar_bottom({panel.x0 + kMarginX, panel.y1 - kBottomStrip, panel.x1 - kMarginX, panel.y1});
}

void Quillmesh::sidebar_header(const gui::Rect& row) {
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float m = (row.y0 + row.y1) / 2;
    gui::Rect logo{row.x0, m - 10, row.x0 + 20, m + 10};
    // The logo is inset by 12% of its 20-point box, 2.4 points on each side.
    draw_logo(dl, logo.shrunk(20 * 0.12f));
    float x = logo.x1 + ImGui::GetStyle().ItemSpacing.x;
    theme::text(dl, {x, m}, Align::Left, "Quillmesh", 15, t.text);
    x += theme::text_extent("Quillmesh", 15).x + ImGui::GetStyle().ItemSpacing.x;
    theme::text(dl, {x, m}, Align::Left, "v" + std::string(update::kRunningVersion), 10.5f, t.text_faint);

    float w = small_icon_width("⟨");
    // The hide button sits flush with the row's right edge.
    ImGui::SetCursorScreenPos({row.x1 - w, m - 10});
    if (small_icon("⟨", with_keys("Hide the sidebar", gui::Shortcut::key('b')), t)) hide_sidebar = true;
}

void Quillmesh::sidebar_tools(const gui::Rect& row) {
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    float m = (row.y0 + row.y1) / 2;
    theme::text(dl, {row.x0, m}, Align::Left, "PROJECTS", 10.5f, t.text_faint);

    // Laid out from the right edge: open, row size, explorer, changes.
    float x = row.x1 - small_icon_width("+");
    ImGui::SetCursorScreenPos({x, m - 10});
    if (small_icon("+", with_keys("Open a project folder", gui::Shortcut::key('o')), t)) open_project_dialog();

    // The row-size box shows the first letter of the current size's name; `rows` indexes
    // kRowSizeNames.
    std::string letter(kRowSizeNames[std::size_t(rows)].substr(0, 1));
    // At least 20 wide; a 6-point letter gives 16 with padding and so takes 20.
    float size_w = std::max(20.0f, theme::text_extent(letter, 10.5f).x + 10);
    // Each tool is placed left of the one before, one item gap apart.
    x -= gap + size_w;
    gui::Rect size_box{x, m - 8.5f, x + size_w, m + 8.5f};
    ImGui::SetCursorScreenPos({size_box.x0, size_box.y0});
    if (ImGui::InvisibleButton("##row-size", {size_box.width(), size_box.height()})) {
        // A click steps to the next row size and saves it at once.
        rows = next_row_size(rows);
        save();
    }
    tooltip(row_size_tooltip(rows));
    theme::outline_rect(dl, size_box, t.border, 4, 1);
    theme::text(dl, theme::centre_of(size_box), Align::Centre, letter, 10.5f, t.text_dim);

    x -= gap + 20;
    gui::Rect tree{x, m - 8.5f, x + 20, m + 8.5f};
    if (tool_square("##explorer", tree, show_explorer, t.hover)) {
        show_explorer = !show_explorer;
        save();
    }
    tooltip(with_keys(show_explorer ? "Hide the file explorer" : "Show the project's files",
                      gui::Shortcut::key('e').with_shift()));
    // The tree icon turns to the attention colour while the explorer is shown.
    draw_tree_icon(dl, tree, show_explorer ? t.attention : t.text_dim);

    x -= gap + 20;
    gui::Rect changes{x, m - 8.5f, x + 20, m + 8.5f};
    if (tool_square("##changes", changes, false, t.hover)) open_changes(active);
    tooltip(with_keys("See what changed in this project", gui::Shortcut::key('d').with_shift()));
    ImVec2 c = theme::centre_of(changes);
    // The changes glyph: a green plus over a red minus.
    theme::segment(dl, {c.x - 4, c.y - 3.5f}, {c.x + 4, c.y - 3.5f}, t.green, 1.4f);
    theme::segment(dl, {c.x, c.y - 7.5f}, {c.x, c.y + 0.5f}, t.green, 1.4f);
    theme::segment(dl, {c.x - 4, c.y + 5}, {c.x + 4, c.y + 5}, t.red, 1.4f);
}

void Quillmesh::sidebar_list(SidebarRequests& requests, std::vector<RegisteredRow>& rows) {
    // With no projects the list shows a placeholder line at the user's UI text size.
    if (projects.empty()) {
        ImGui::Dummy({1, 6});
        ImVec2 at = ImGui::GetCursorScreenPos();
        theme::text(ImGui::GetWindowDrawList(), {at.x, at.y + 8}, Align::Left, "No projects yet.",
                    ui_text(settings.ui_size, 12), theme().text_faint);
        ImGui::Dummy({1, 16});
    }
    for (std::size_t j = 0; j < projects.size(); ++j) project_row(j, requests, rows);
    other_mac_rows();
}

void Quillmesh::sidebar_bottom(const gui::Rect& strip) {
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float m = (strip.y0 + strip.y1) / 2;
    const char* label = "⚙  Settings";
    ImVec2 extent = theme::text_extent(label, 12);
    // The button is the label's width plus 8, leaving 4 points each side of the text.
    gui::Rect button{strip.x0, m - 10, strip.x0 + extent.x + 8, m + 10};
    ImGui::SetCursorScreenPos({button.x0, button.y0});
    bool clicked = ImGui::InvisibleButton("##settings", {button.width(), button.height()});
    bool hovered = ImGui::IsItemHovered();
    theme::text(dl, {button.x0 + 4, m}, Align::Left, label, 12, hovered ? t.text : t.text_dim);
    const bool update_known = agents.any_update();
    if (update_known) {
        // A dot at the button's top right marks a known agent update.
        dl->AddCircleFilled({button.x1 + 4, button.y0 + 5}, 3.5f, t.attention.to_imgui());
        tooltip("A newer Claude Code or Codex is available: Settings, Agents");
    }
    if (clicked) {
        // With an update known, a click opens straight onto the Agents page; otherwise the last
        // page shown is kept.
        if (update_known) settings_page = SettingsPage::Agents;
        settings_open = true;
    }

    // While a call is going, its status is drawn right-aligned at the strip's end.
    if (call && voice::going(call->state())) theme::text(dl, {strip.x1, m}, Align::Right, "● on call", 11, t.green);
}

}  // namespace app
