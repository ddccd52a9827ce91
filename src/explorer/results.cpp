// The finder's results: the best hits as 36 px rows, matched letters in gold.
#include <imgui.h>

#include <algorithm>

#include "explorer/explorer.h"
#include "explorer/finder.h"
#include "theme/paint.h"
#include "theme/theme.h"
#include "utf8_text/utf8_text.h"

namespace explorer {

namespace {

using theme::Align;

constexpr float kRowHeight = 36;

// The name line's runs, shortened with "…" when they are wider than `limit`.
std::vector<NameRun> fit_runs(std::vector<NameRun> runs, float limit) {
    // Measures the whole name first and returns it untouched when it fits. Otherwise it walks each
    // run one code point at a time, keeping `matched` on each kept piece. It stops at the first
    // character that would pass `room`, which is `limit` less the width of "…", and appends "…" as
    // an unmatched run. A run cut to nothing is left out.
    float total = 0;
    for (const NameRun& run : runs) total += theme::text_extent(run.text, 12.5f).x;
    if (total <= limit) return runs;
    const float room = limit - theme::text_extent("…", 12.5f).x;
    std::vector<NameRun> out;
    float used = 0;
    for (const NameRun& run : runs) {
        NameRun part{"", run.matched};
        // Stepping by `utf8_text::next` keeps a multi-byte character whole, so a cut never splits
        // one.
        for (std::size_t pos = 0; pos < run.text.size();) {
            const std::size_t start = pos;
            utf8_text::next(run.text, pos);
            const float w = theme::text_extent(std::string_view(run.text).substr(start, pos - start), 12.5f).x;
            if (used + w > room) {
                if (!part.text.empty()) out.push_back(std::move(part));
                out.push_back({"…", false});
                return out;
            }
            used += w;
            part.text.append(run.text, start, pos - start);
        }
        if (!part.text.empty()) out.push_back(std::move(part));
    }
    return out;
}

}  // namespace

// A nonzero `move` asks for the selection to scroll into view, and `enter` opens the selected hit
// before anything is drawn. The reading and no-match states draw one faint line and return.
void Explorer::results(const ShownProject& project, int move, bool enter, const theme::Theme& t,
                       std::optional<ExplorerAction>& action) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto say = [&](std::string_view text) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        theme::text(dl, {at.x, at.y + 8}, Align::Left, text, 12, t.text_faint);
        ImGui::Dummy({0, 16});
    };
    const Search& found = search(project.folder);
    if (found.reading) return say("Reading the project's files…");
    const std::vector<Hit>& hits = found.hits;
    if (hits.empty()) return say("No file matches.");
    if (move != 0) scroll_to_selected = true;
    selected = move_selection(selected, move, hits.size());
    if (enter) {
        action = ExplorerAction{ExplorerAction::Kind::Open, full_path(project.folder, hits[selected]), {}};
        return;
    }

    // A clear child background lets the panel behind show through. The child scrolls the list on
    // its own.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild("file-search", ImGui::GetContentRegionAvail(), false);
    // With zero spacing each row takes exactly kRowHeight, so row i starts at i × 36. The clipper
    // and the scroll arithmetic below depend on that.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    {
        const ImVec2 at = ImGui::GetCursorScreenPos(), room = ImGui::GetContentRegionAvail();
        list_area = {at.x, at.y, at.x + room.x, at.y + room.y};
    }
    // The child has its own draw list. Rows drawn on the parent's list would neither clip nor
    // scroll with the buttons.
    dl = ImGui::GetWindowDrawList();
    // The list may be 20 s old: the rows about to show are looked for on disk (once per ranking),
    // so that a file deleted since is not offered.
    const float view = ImGui::GetScrollY();
    // Rows from view/36 to (view+height)/36+1. For example, scroll 100 with height 300 checks rows
    // 2 up to 12, so a partly shown last row is included.
    drop_missing(static_cast<std::size_t>(view / kRowHeight),
                 static_cast<std::size_t>((view + ImGui::GetWindowHeight()) / kRowHeight) + 1);
    // A row moved to by key may lie outside the view, so it is checked as well.
    if (scroll_to_selected) drop_missing(selected, selected + 1);
    if (hits.empty()) say("No file matches.");
    // If the checks above left fewer hits, this keeps `selected` a valid index, or 0 when none
    // remain.
    selected = std::min(selected, hits.empty() ? 0 : hits.size() - 1);
    const float width = ImGui::GetContentRegionAvail().x;
    // The height of "Ag" centres the 12.5 px name line at y0+4+line/2, above the folder line at
    // y0+26.
    const float line = theme::text_extent("Ag", 12.5f).y;
    // Only the rows in view are laid out; the selected one too when a key moved it.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(hits.size()), kRowHeight);
    // Forcing the selected row to be laid out even when off screen lets the scroll code below run
    // for it.
    if (scroll_to_selected)
        clipper.ForceDisplayRangeByIndices(static_cast<int>(selected), static_cast<int>(selected) + 1);
    while (clipper.Step()) {
        for (std::size_t i = static_cast<std::size_t>(clipper.DisplayStart);
             i < static_cast<std::size_t>(clipper.DisplayEnd); ++i) {
            const Hit& hit = hits[i];
            const std::string full = full_path(project.folder, hit);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const gui::Rect r{at.x, at.y, at.x + width, at.y + kRowHeight};
            // The index keeps each row's "hit" button id distinct.
            ImGui::PushID(static_cast<int>(i));
            // ImGui refuses a zero-size invisible button, so the width is kept at 1 or more.
            const bool released = ImGui::InvisibleButton("hit", {std::max(1.0f, width), kRowHeight});
            ImGui::PopID();
            const bool is_selected = i == selected;
            if (is_selected) {
                theme::fill_rect(dl, r, t.hover, 4);
                // Scrolls just enough to show the whole row. For example, row 20 (top 720) with
                // view 500 and height 200 ends at 756, past 700, so the view scrolls to 556.
                if (scroll_to_selected) {
                    const float top = static_cast<float>(i) * kRowHeight, view = ImGui::GetScrollY();
                    const float height = ImGui::GetWindowHeight();
                    if (top < view) ImGui::SetScrollY(top);
                    if (top + kRowHeight > view + height) ImGui::SetScrollY(top + kRowHeight - height);
                }
            } else if (ImGui::IsItemHovered()) {
                theme::fill_rect(dl, r, t.surface, 4);
            }
            // The name is the text after the last '/', or the whole path when it has none.
            const std::size_t slash = hit.path.rfind('/');
            const std::string_view name =
                slash == std::string::npos ? std::string_view(hit.path) : std::string_view(hit.path).substr(slash + 1);
            file_icon(dl, name, {r.x0 + 12, r.y0 + 12}, t.text_dim, t.attention);

            float x = r.x0 + 24;
            std::vector<NameRun> runs = name_runs(hit);
            // Runs are made visible before fitting, so the widths measured are those of the drawn
            // text.
            for (NameRun& run : runs) run.text = utf8_text::visible(run.text);
            // Text starts 24 px in, and width-30 leaves 6 px free at the right edge.
            for (const NameRun& run : fit_runs(std::move(runs), width - 30)) {
                const std::string& shown = run.text;
                const gui::Color ink = run.matched ? t.attention : is_selected ? t.text : t.text_dim;
                theme::text(dl, {x, r.y0 + 4 + line / 2}, Align::Left, shown, 12.5f, ink);
                x += theme::text_extent(shown, 12.5f).x;
            }
            theme::text(dl, {r.x0 + 24, r.y0 + 26}, Align::Left, utf8_text::visible(folder_line(hit.path, width)),
                        10.5f, t.text_faint);
            // No tooltip while a drag is under way, so it does not cover the drop target.
            if (ImGui::IsItemHovered() && !drag)
                ImGui::SetTooltip("%s\nClick to open in your editor · drag onto a pane to give it the path",
                                  utf8_text::visible(hit.path).c_str());
            // row_input ignores a release that ends a drag and a repeated click. A click also
            // moves the selection to this row.
            if (row_input(released, full, false)) {
                selected = i;
                action = ExplorerAction{ExplorerAction::Kind::Open, full, {}};
            }
        }
    }
    // The scroll request lasts one frame, whether or not the selected row was reached.
    scroll_to_selected = false;
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

}  // namespace explorer
