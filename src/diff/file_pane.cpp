// The changes window below its header: the file list with its filter on the right, and the
// selected file on the left with its bar, its note or its rows (gaps open on a click, a line
// opens in the editor on a double-click).
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "diff/diff_view.h"
#include "diff/file_note.h"
#include "gui/fonts.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace diff {

namespace {

using gui::Family;
using theme::Align;

// Text after the last slash, or the whole path when it has none: "src/a.cpp" gives "a.cpp".
std::string_view name_part(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Everything up to and including the last slash, so folder_part followed by name_part rebuilds the
// path; "a.cpp" gives an empty view.
std::string_view folder_part(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Builds the width measurer that clip() takes. Size and family are captured by value, so the
// returned function does not depend on this call's arguments.
std::function<float(std::string_view)> measure(float size, Family family = Family::Proportional) {
    return [size, family](std::string_view text) { return theme::text_extent(text, size, family).x; };
}

struct Marker {
    const char* glyph;
    gui::Color color;
};

// Maps the status letter to the list's glyph: minus for deleted, arrow for renamed, plus for added
// or untracked ('?'), and a bullet for any other letter.
Marker marker(char status, const Palette& p) {
    switch (status) {
        case 'D':
            return {"\u2212", p.removed};
        case 'R':
            return {"\u2192", p.highlight};
        case 'A':
        case '?':
            return {"+", p.added};
        default:
            return {"\u2022", p.highlight};
    }
}

// Used only to measure how much width the two counts take on the right: added 3 and removed 12
// give "+3 -12".
std::string counts_text(const FileDiff& f) { return "+" + std::to_string(f.added) + " -" + std::to_string(f.removed); }

}  // namespace

// Keeps files whose whole path contains the filter, ignoring case, so "src/" matches by folder. An
// empty filter keeps every file. The pointers point into loaded.files and hold only while that
// vector is left unchanged.
std::vector<const FileDiff*> filtered_files(const Loaded& loaded, std::string_view filter) {
    std::vector<const FileDiff*> out;
    const std::string needle = utf8_text::to_lower(filter);
    for (const FileDiff& f : loaded.files)
        if (needle.empty() || utf8_text::to_lower(f.path).find(needle) != std::string::npos) out.push_back(&f);
    return out;
}

std::optional<std::string> DiffView::file_list(const ChangesLayout& l, const Palette& p,
                                               const std::vector<const FileDiff*>& files) {
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // The filter field.
    ImGui::SetCursorScreenPos(theme::min_of(l.filter));
    constexpr float kFieldText = 13;
    ImGui::PushFont(gui::Fonts::of_current().get(Family::Proportional, kFieldText));
    // The vertical padding centres the 13-px text in the field: (kFilterHeight - 13) / 2 above and
    // below.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8, (kFilterHeight - kFieldText) / 2});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5.0f);
    for (ImGuiCol c : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
        ImGui::PushStyleColor(c, p.bar.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, p.text.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, p.faint.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, p.highlight.scaled(0.35f).to_imgui());
    ImGui::SetNextItemWidth(l.filter.width());
    // Edits the member filter in place; the list below is already filtered for this frame, so new
    // text takes effect on the next frame.
    ImGui::InputTextWithHint("##diff-filter", "Filter files\u2026", &filter);
    const bool active = ImGui::IsItemActive(), hovered = ImGui::IsItemHovered();
    // These pops match the pushes above: six colours (three frame backgrounds, text, hint and
    // selection) and three style variables.
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(3);
    ImGui::PopFont();
    // The outline is drawn after the widget so it sits on top: highlight while typing, the border
    // colour on hover, and rule otherwise.
    theme::outline_rect(dl, l.filter, active ? p.highlight : hovered ? p.border() : p.rule, 5, 1);

    // The files.
    std::optional<std::string> clicked;
    ImGui::SetCursorScreenPos(theme::min_of(l.files));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, gui::Color::transparent().to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, gui::Color::transparent().to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    if (ImGui::BeginChild("diff-files", {l.files.width(), l.files.height()}, false)) {
        ImDrawList* cdl = ImGui::GetWindowDrawList();
        const float width = ImGui::GetContentRegionAvail().x;
        // Only the visible rows are laid out: a result can list many thousands of files.
        ImGuiListClipper clipper;
        // Every row has the same fixed height, which lets the clipper work out the visible range
        // from the scroll position alone.
        clipper.Begin(int(files.size()), kFileRowHeight);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const FileDiff& f = *files[std::size_t(i)];
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const gui::Rect r{at.x, at.y, at.x + width, at.y + kFileRowHeight};
                // All rows use the label "##file"; pushing the index as an ID keeps each button
                // distinct.
                ImGui::PushID(i);
                // InvisibleButton needs a non-zero size, so the width is at least 1 even when the
                // pane is squeezed to nothing.
                if (ImGui::InvisibleButton("##file", {std::max(1.0f, width), kFileRowHeight})) clicked = f.path;
                ImGui::PopID();
                // Selection is by path, not by index, so it stays on the same file when the filter
                // changes the list.
                const bool chosen = selected && *selected == f.path;
                const bool over = ImGui::IsItemHovered();
                if (chosen)
                    theme::fill_rect(cdl, r, p.raised, 6);
                else if (over)
                    theme::fill_rect(cdl, r, p.raised.scaled(0.6f), 6);
                const Marker m = marker(f.status, p);
                theme::text(cdl, {r.x0 + 10, r.y0 + 12}, Align::Centre, m.glyph, 13, m.color);
                float counts_w = 0;
                // Binary files have no line counts, so counts_w stays 0 and the name gets the full
                // width.
                if (!f.binary) {
                    const std::string minus = "-" + std::to_string(f.removed), plus = "+" + std::to_string(f.added);
                    theme::text(cdl, {r.x1 - 8, r.y0 + 12}, Align::Right, minus, 11, p.removed, Family::Monospace);
                    const float mw = theme::text_extent(minus, 11, Family::Monospace).x;
                    // The minus count is right-aligned at the edge first; the plus count then ends
                    // 5 px to the left of it.
                    theme::text(cdl, {r.x1 - 8 - mw - 5, r.y0 + 12}, Align::Right, plus, 11, p.added,
                                Family::Monospace);
                    counts_w = theme::text_extent(counts_text(f), 11, Family::Monospace).x;
                }
                // The name's width leaves 22 px of left inset plus 8 px, the counts, and an 8 px
                // gap. A 300 px row with 50 px of counts gives 300 - 30 - 50 - 8 = 212 px.
                const std::string shown_name =
                    clip(r.width() - 30 - counts_w - 8, tidy(name_part(f.path)), measure(13));
                theme::text(cdl, {r.x0 + 22, r.y0 + 12}, Align::Left, shown_name, 13, chosen ? p.text : p.dim);
                const std::string_view folder = folder_part(f.path);
                // A file at the repository root has no folder, so "/" is shown instead.
                const std::string shown_folder = clip(r.width() - 30, folder.empty() ? "/" : tidy(folder), measure(11));
                theme::text(cdl, {r.x0 + 22, r.y0 + 28}, Align::Left, shown_folder, 11, p.faint);
                if (over) {
                    // For a rename the tooltip shows the old path, then the new one on a line
                    // starting with an arrow.
                    const std::string tip = f.old_path ? tidy(*f.old_path) + "\n\u2192 " + tidy(f.path) : tidy(f.path);
                    ImGui::SetTooltip("%s", tip.c_str());
                }
            }
        }
    }
    // EndChild is called whether or not BeginChild returned true, as ImGui requires.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    return clicked;
}

void DiffView::file_pane(const Frame& frame, const ChangesLayout& l, const Palette& p) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::fill_rect(dl, {l.list.x0, l.list.y0, l.list.x0 + 1, l.list.y1}, p.rule);

    if (auto clicked = file_list(l, p, filtered_files(*loaded, filter))) {
        selected = *clicked;
        // Set on every click, including a click on the file that is already chosen.
        scroll_reset = true;
    }

    auto it = std::find_if(loaded->files.begin(), loaded->files.end(),
                           [&](const FileDiff& f) { return selected && f.path == *selected; });
    // The search runs over all files, not the filtered ones, so a selected file hidden by the
    // filter still shows. With no selection, or one no longer present, only the list is drawn.
    if (it == loaded->files.end()) return;
    FileDiff& file = *it;

    // The bar.
    theme::fill_rect(dl, l.bar, p.bar);
    theme::fill_rect(dl, {l.bar.x0, l.bar.y1 - 1, l.bar.x1, l.bar.y1}, p.rule);
    const float mid = (l.bar.y0 + l.bar.y1) / 2;
    const std::string folder = tidy(folder_part(file.path)), name = tidy(name_part(file.path));
    float x = l.bar.x0 + 16;
    theme::text(dl, {x, mid}, Align::Left, folder, 13, p.faint);
    x += theme::text_extent(folder, 13).x;
    theme::text(dl, {x, mid}, Align::Left, name, 13, p.text);
    // The folder is drawn faint and the name plain right after it, each placed by advancing x by
    // the measured width of the text before it.
    x += theme::text_extent(name, 13).x;
    if (!file.binary) {
        const std::string plus = "+" + std::to_string(file.added), minus = "-" + std::to_string(file.removed);
        x += 12;
        theme::text(dl, {x, mid}, Align::Left, plus, 12, p.added, Family::Monospace);
        x += theme::text_extent(plus, 12, Family::Monospace).x + 6;
        theme::text(dl, {x, mid}, Align::Left, minus, 12, p.removed, Family::Monospace);
    }
    // Computed even for deleted files, because rows_view below also receives it.
    const std::filesystem::path on_disk = working_path(dir, *loaded, file);
    // Deleted files have nothing on disk to open, so the button is not drawn for them.
    if (file.status != 'D') {
        ImGui::SetCursorScreenPos(theme::min_of(l.open));
        const bool pressed = ImGui::InvisibleButton("diff-open-file", {l.open.width(), l.open.height()});
        if (ImGui::IsItemHovered()) theme::fill_rect(dl, l.open, p.raised, 5);
        theme::outline_rect(dl, l.open, p.rule, 5, 1);
        theme::text(dl, theme::centre_of(l.open), Align::Centre, "Open in editor", 12, p.dim);
        // When opener is empty the press does nothing; the two nullopts leave line and column
        // unset, so the file opens as a whole.
        if (pressed && opener) opener(links::File{on_disk, std::nullopt, std::nullopt}, frame.open_with);
    }

    // Below the bar: a note, or the rows.
    if (const auto note = file_note(file)) {
        theme::text(dl, theme::centre_of(l.rows), Align::Centre, *note, 13.5f, p.dim);
        return;
    }
    // Reached only when file_note gives no note: the file has rows and is neither binary nor too
    // large.
    rows_view(frame, l, p, file, on_disk);
}

}  // namespace diff
