// The folder tree: one 22 px row per entry of the open folders, depth first.
#include <imgui.h>

#include <algorithm>

#include "bidi/bidi.h"
#include "context/context.h"
#include "explorer/explorer.h"
#include "painters/painters.h"
#include "theme/paint.h"
#include "theme/theme.h"
#include "utf8_text/utf8_text.h"

namespace explorer {

namespace {

using theme::Align;

// collect stops below this depth, so deeper open folders add no rows.
constexpr int kMaxDepth = 24;
constexpr float kRowHeight = 22;

// Draws a 1.3 px closed outline: pointing down for an open folder, pointing right for a closed
// one, in a 10 px box starting at x0.
void triangle(ImDrawList* dl, float x0, float y, bool open, gui::Color color) {
    ImVec2 points[3];
    if (open) {
        points[0] = {x0 + 1.5f, y - 1.5f};
        points[1] = {x0 + 5, y + 2};
        points[2] = {x0 + 8.5f, y - 1.5f};
    } else {
        points[0] = {x0 + 3.5f, y - 3.5f};
        points[1] = {x0 + 7, y};
        points[2] = {x0 + 3.5f, y + 3.5f};
    }
    dl->AddPolyline(points, 3, color.to_imgui(), ImDrawFlags_Closed, 1.3f);
}

// A small filled tab over an outlined 13 × 8 body, centred on cx.
void folder_symbol(ImDrawList* dl, float cx, float y, gui::Color color) {
    theme::fill_rect(dl, {cx - 6.5f, y - 5, cx - 0.65f, y - 2}, color, 2);
    theme::outline_rect(dl, {cx - 6.5f, y - 3, cx + 6.5f, y + 5}, color, 2, 1.2f);
}

// The path goes through to_valid, without_home and visible before display, followed by the click
// hint that suits a folder or a file.
std::string tree_tooltip(const Entry& e) {
    return utf8_text::visible(context::without_home(utf8_text::to_valid(e.path))) + "\nClick to " +
           (e.is_dir ? "open the folder" : "open in your editor") + " · drag onto a pane to give it the path";
}

}  // namespace

// Any dot-name is faint. The fixed names are faint only for folders, so a file called "build" is
// not.
bool faint_name(std::string_view name, bool is_dir) {
    if (name.starts_with('.')) return true;
    if (!is_dir) return false;
    for (std::string_view built : {"out", "dist", "build", ".next", "target", "node_modules"})
        if (name == built) return true;
    return false;
}

// Builds a depth-first pre-order: each entry comes right before its children, and a folder's
// children are listed only when its path is in `open`. A folder whose entries are not available
// yet adds nothing.
void Explorer::collect(const std::string& folder, int depth, std::vector<Row>& rows) {
    if (depth > kMaxDepth) return;
    const std::vector<Entry>* entries = folders->entries(folder);
    if (!entries) return;
    for (const Entry& entry : *entries) {
        rows.push_back(Row{entry, depth});
        if (entry.is_dir && open.count(entry.path) > 0) collect(entry.path, depth + 1, rows);
    }
}

void Explorer::tree(const ShownProject& project, const theme::Theme& t, std::optional<ExplorerAction>& action) {
    std::vector<Row> rows;
    collect(project.folder, 0, rows);
    // Nothing yet while the folder is first read, which takes a moment at most.
    if (rows.empty() && !folders->entries(project.folder)) return;
    if (rows.empty()) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        theme::text(ImGui::GetWindowDrawList(), {at.x, at.y + 8}, Align::Left, "This folder is empty.", 12,
                    t.text_faint);
        ImGui::Dummy({0, 16});
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild("explorer-tree", ImGui::GetContentRegionAvail(), false);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    {
        const ImVec2 at = ImGui::GetCursorScreenPos(), room = ImGui::GetContentRegionAvail();
        // The list's screen rectangle is taken before any row is laid out.
        list_area = {at.x, at.y, at.x + room.x, at.y + room.y};
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()), kRowHeight);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const Row& row = rows[static_cast<std::size_t>(i)];
            const Entry& e = row.entry;
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const gui::Rect r{at.x, at.y, at.x + width, at.y + kRowHeight};
            // The id comes from the path, not the index, so a row keeps its id when folders above
            // it open or close.
            ImGui::PushID(e.path.data(), e.path.data() + e.path.size());
            const bool released = ImGui::InvisibleButton("row", {std::max(1.0f, width), kRowHeight});
            ImGui::PopID();
            const bool is_current = current == e.path;
            if (is_current)
                theme::fill_rect(dl, r, t.hover, 4);
            else if (ImGui::IsItemHovered())
                theme::fill_rect(dl, r, t.surface, 4);
            // One 1 px guide per ancestor level, at 9 + 12 × d, drawn through the full row height.
            for (int d = 0; d < row.depth; ++d) {
                const float x = r.x0 + 9 + 12.0f * static_cast<float>(d);
                theme::fill_rect(dl, {x, r.y0, x + 1, r.y1}, t.border);
            }
            // Each depth level indents 12 px, and y is the row's vertical middle.
            const float x0 = r.x0 + 12.0f * static_cast<float>(row.depth) + 4, y = (r.y0 + r.y1) / 2;
            const gui::Color ink = faint_name(e.name, e.is_dir) ? t.text_faint : t.text_dim;
            if (e.is_dir) {
                triangle(dl, x0, y, open.count(e.path) > 0, t.text_faint);
                folder_symbol(dl, x0 + 19, y, ink);
            } else {
                file_icon(dl, e.name, {x0 + 19, y}, ink, t.attention);
            }
            // Character budget at about 6.6 px each, at least 4. For example, a 200 px row at
            // depth 0 has text from x0+30 = 34 px, giving 166/6.6 = 25 characters.
            const auto chars = static_cast<std::size_t>(std::max((r.x1 - (x0 + 30)) / 6.6f, 4.0f));
            theme::text(dl, {x0 + 30, y}, Align::Left,
                        app::elide(bidi::display_string(utf8_text::visible(e.name)), chars), 12.5f,
                        is_current ? t.text : ink);
            if (ImGui::IsItemHovered() && !drag) ImGui::SetTooltip("%s", tree_tooltip(e).c_str());

            // A file click opens it. A folder click toggles it: erase returns 0 for a closed
            // folder, which is then inserted.
            if (row_input(released, e.path, e.is_dir)) {
                current = e.path;
                if (!e.is_dir)
                    action = ExplorerAction{ExplorerAction::Kind::Open, e.path, {}};
                else if (!open.erase(e.path))
                    open.insert(e.path);
            }
        }
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

}  // namespace explorer
