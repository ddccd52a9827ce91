// The selected file's rows: line numbers, markers and text in a scroll area of its own per
// file. Only the visible rows are laid out.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "bidi/bidi.h"
#include "diff/diff_view.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace diff {

namespace {

using gui::Family;
using theme::Align;

// Font size of every row's numbers, marker and text. The character width used for the columns is
// measured at this size.
constexpr float kRowText = 12.5f;

}  // namespace

void DiffView::rows_view(const Frame& frame, const ChangesLayout& l, const Palette& p, FileDiff& file,
                         const std::filesystem::path& on_disk) {
    // The longest line is recounted only when the load, the file or the generation changes. This
    // avoids walking every row on each frame.
    if (!longest_ || longest_->signature != loaded->signature || longest_->path != file.path ||
        longest_->generation != generation_) {
        std::size_t chars = 0;
        for (const Row& row : file.rows)
            if (auto* line = std::get_if<Line>(&row)) chars = std::max(chars, utf8_text::length(line->text));
        longest_ = Longest{loaded->signature, file.path, generation_, chars};
    }
    // The width of "M" stands for one monospace column; it feeds the number columns and the full
    // width of each row.
    const RowColumns c = row_columns(theme::text_extent("M", kRowText, Family::Monospace).x, file.rows.size(),
                                     longest_->chars, l.rows.width());
    const bool light = p.light;
    const gui::Color added_tint = p.added.scaled(light ? 0.16f : 0.14f);
    // Palette 0 gets a fixed removed tint instead of a scaled one.
    const gui::Color removed_tint =
        &p == &palettes()[0] ? gui::Color::hex(0x1c1c1b) : p.removed.scaled(light ? 0.14f : 0.13f);

    std::optional<std::size_t> open_gap;
    std::optional<std::uint32_t> open_line;
    ImGui::SetCursorScreenPos(theme::min_of(l.rows));
    // The content size covers every row, so the scrollbar spans the whole file even though the
    // clipper lays out only the visible rows.
    ImGui::SetNextWindowContentSize({c.content, float(file.rows.size()) * kDiffRowHeight});
    // The reset flag is consumed here, so a reset applies to one frame only.
    if (scroll_reset) ImGui::SetNextWindowScroll({0, 0});
    scroll_reset = false;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, gui::Color::transparent().to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, gui::Color::transparent().to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    // The child ID is hashed from the file path, so each file keeps its own scroll position.
    const ImGuiID id = ImHashStr(("diff-body" + file.path).c_str(), 0, ImGui::GetID("diff-body"));
    if (ImGui::BeginChild(id, {l.rows.width(), l.rows.height()}, false, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImGuiListClipper clipper;
        // The clipper assumes every row is exactly kDiffRowHeight tall; the InvisibleButton below
        // advances the cursor by exactly that.
        clipper.Begin(int(file.rows.size()), kDiffRowHeight);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const Row& row = file.rows[std::size_t(i)];
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const gui::Rect r{at.x, at.y, at.x + c.content, at.y + kDiffRowHeight};
                const float mid = r.y0 + kDiffRowHeight / 2;
                ImGui::PushID(i);
                // Each row is one invisible button under its index, which supplies both the hover
                // and the click state for that row.
                const bool clicked = ImGui::InvisibleButton("##row", {c.content, kDiffRowHeight});
                ImGui::PopID();
                const bool hovered = ImGui::IsItemHovered();
                if (auto* line = std::get_if<Line>(&row)) {
                    if (line->kind != LineKind::Context) {
                        const bool add = line->kind == LineKind::Added;
                        const gui::Color tint = add ? added_tint : removed_tint;
                        // A tint with zero alpha skips the fill but still gets the 3-point side
                        // stripe.
                        if (tint.a != 0) theme::fill_rect(dl, r, tint);
                        theme::fill_rect(dl, {r.x0, r.y0, r.x0 + 3, r.y1}, add ? p.added : p.removed);
                    }
                    // Removed and context lines show the old number. Example with D = 4 and cw =
                    // 7: it is right-aligned at x0 + 36, and the new number at x0 + 72.
                    if (line->kind != LineKind::Added)
                        theme::text(dl, {r.x0 + 8 + float(c.d) * c.cw, mid}, Align::Right, std::to_string(line->old_no),
                                    kRowText, p.faint, Family::Monospace);
                    if (line->kind != LineKind::Removed)
                        theme::text(dl, {r.x0 + 16 + 2 * float(c.d) * c.cw, mid}, Align::Right,
                                    std::to_string(line->new_no), kRowText, p.faint, Family::Monospace);
                    const char* mark = line->kind == LineKind::Added     ? "+"
                                       : line->kind == LineKind::Removed ? "-"
                                                                         : " ";
                    const gui::Color mark_color = line->kind == LineKind::Added     ? p.added
                                                  : line->kind == LineKind::Removed ? p.removed
                                                                                    : p.faint;
                    // The gutter is 2D·cw + 34, so the marker sits 6 points left of the text, past
                    // both number columns.
                    theme::text(dl, {r.x0 + c.gutter - 6, mid}, Align::Left, mark, kRowText, mark_color,
                                Family::Monospace);
                    // Left to right like code in the terminal, right-to-left words in display order.
                    theme::text(dl, {r.x0 + c.gutter + 6, mid}, Align::Left, bidi::display_string(line->text, false),
                                kRowText, p.text, Family::Monospace);
                    // Removed lines have no new-side number, so only added and context lines can
                    // open the file.
                    if (line->kind != LineKind::Removed && hovered) {
                        ImGui::SetTooltip("Double-click to open the file at this line");
                        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open_line = line->new_no;
                    }
                } else {
                    // Both Gap and End rows are drawn as a bar that can be clicked to unfold.
                    theme::fill_rect(dl, r, hovered ? p.raised : p.bar);
                    theme::text(dl, {r.x0 + 10, mid}, Align::Left, "\u22ef", 13, p.faint);
                    std::string label;
                    if (auto* gap = std::get_if<Gap>(&row))
                        label = std::to_string(gap->count) + " unmodified line" + (gap->count == 1 ? "" : "s") +
                                "  \u00b7  click to show";
                    else
                        label = "Rest of the file unchanged  \u00b7  click to show";
                    theme::text(dl, {r.x0 + c.gutter + 6, mid}, Align::Left, label, 12, p.dim);
                    // Only the index is recorded here. Expanding now would change file.rows while
                    // the clipper loop is still reading it.
                    if (clicked) open_gap = std::size_t(i);
                }
            }
        }
    }
    // EndChild runs whether or not BeginChild returned true, and the style pushes are undone in
    // reverse order.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);

    // generation_ is bumped so the longest-line cache is recomputed, because the unfolded lines
    // may be longer.
    if (open_gap) {
        expand_gap(file, *open_gap, on_disk);
        ++generation_;
    }
    // Opens the file on disk at the double-clicked new-side line, and only when an opener is set.
    if (open_line && opener) opener(links::File{on_disk, *open_line, std::nullopt}, frame.open_with);
}

}  // namespace diff
