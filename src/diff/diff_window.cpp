// The changes window's frame and header: the modal, the title, the two modes, the counts, the
// palette swatches, refresh and close, and the sentences shown instead of files.
#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

#include "diff/diff_view.h"
#include "gui/modal.h"
#include "gui/repaint.h"
#include "theme/paint.h"

namespace diff {

namespace {

using gui::Family;
using theme::Align;

// A clickable rectangle of the window's own layout; true when clicked.
bool sense(const char* id, const gui::Rect& r) {
    ImGui::SetCursorScreenPos(theme::min_of(r));
    // ImGui rejects a zero-sized InvisibleButton, so each side is at least 1.
    return ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, r.width()), std::max(1.0f, r.height())));
}

// A sentence centred in `area`, broken between words where it is wider than the area: a reason
// that names a path can be long for a small window.
void centred_sentence(ImDrawList* dl, const gui::Rect& area, std::string_view sentence, gui::Color color) {
    // The line height is 14 × 1.4 = 19.6.
    constexpr float kSize = 14, kMargin = 24, kLineHeight = kSize * 1.4f;
    const float width = area.width() - 2 * kMargin;
    std::vector<std::string> lines;
    std::string line;
    // The loop runs to at == size, so the words after the last space are handled. A missing space
    // clamps end to the sentence's size.
    for (std::size_t at = 0; at <= sentence.size();) {
        const std::size_t end = std::min(sentence.find(' ', at), sentence.size());
        const std::string_view word = sentence.substr(at, end - at);
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word is moved to a new line only when the line already holds words. A single word
        // wider than the area stays whole on its own line.
        if (!line.empty() && theme::text_extent(longer, kSize).x > width) {
            lines.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(longer);
        }
        at = end + 1;
    }
    lines.push_back(std::move(line));
    const ImVec2 centre = theme::centre_of(area);
    // The lines are centred as a block. Example: 3 lines start at centre.y − 19.6, so the middle
    // line sits on the centre.
    float y = centre.y - float(lines.size() - 1) * kLineHeight / 2;
    for (const std::string& each : lines) {
        theme::text(dl, {centre.x, y}, Align::Centre, each, kSize, color);
        y += kLineHeight;
    }
}

void half_disc(ImDrawList* dl, ImVec2 c, float radius, bool upper, gui::Color color) {
    // 17 points at angles from 0 to π in steps of π/16 trace a half disc. Upper negates y because
    // screen y grows downward.
    ImVec2 points[17];
    for (int i = 0; i < 17; ++i) {
        const float a = float(M_PI) * float(i) / 16.0f;
        points[i] = {c.x + radius * std::cos(a), c.y + (upper ? -1 : 1) * radius * std::sin(a)};
    }
    dl->AddConvexPolyFilled(points, 17, color.to_imgui());
}

// The disc is filled in the palette's own window colour, with its added colour on top and its
// removed colour below. The ring uses the shown palette, so it stays visible on the current
// background.
void swatch(ImDrawList* dl, const gui::Rect& r, const Palette& own, const Palette& shown, bool selected, bool hovered) {
    const ImVec2 c = theme::centre_of(r);
    dl->AddCircleFilled(c, 8, own.window.to_imgui(), 32);
    half_disc(dl, c, 6, true, own.added);
    half_disc(dl, c, 6, false, own.removed);
    if (selected)
        dl->AddCircle(c, 8.5f, shown.highlight.to_imgui(), 32, 1.6f);
    else
        dl->AddCircle(c, 8.5f, (hovered ? shown.dim : shown.border()).to_imgui(), 32, 1.0f);
}

// Example: 1 gives "1 file", and 0 or 2 gives "0 files" or "2 files".
std::string plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

void DiffView::show(const Frame& frame) {
    if (!open) return;
    // The result is taken before the reload check, so a finished load clears loading and a due
    // reload can start in the same frame.
    take_result();
    reload_if_due(frame.repaint, frame.now);
    // Frames are requested at least every 4000 ms, so results and due reloads are noticed while
    // the user does nothing.
    if (frame.repaint) frame.repaint->request_after(4000);

    const Palette& p = palette_at(palette);
    const ChangesLayout l = changes_layout(frame.content);
    gui::ModalOptions options;
    options.width = l.window.width();
    options.height = l.window.height();
    // The backdrop is darker behind a dark palette than behind a light one.
    options.backdrop = gui::Color::premultiplied(0, 0, 0, p.light ? 70 : 150);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, p.window.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, p.border().to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool still_open = true, close = false;
    if (gui::begin_modal("changes-window", still_open, options)) {
        // The 3 style vars and 2 colours are popped in both branches, right after begin_modal.
        // They shape the window itself but not its content.
        ImGui::PopStyleVar(3);
        ImGui::PopStyleColor(2);
        close = body(frame, l, p);
        gui::end_modal();
    } else {
        ImGui::PopStyleVar(3);
        ImGui::PopStyleColor(2);
    }
    // The window closes by the modal's own close or by the header's close button.
    if (!still_open || close) open = false;
}

bool DiffView::body(const Frame& frame, const ChangesLayout& l, const Palette& p) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // mid is the header's vertical centre, used by every header item.
    const float mid = l.header.y0 + kHeaderHeight / 2;
    bool close = false;

    // Title and modes.
    const std::string title = "Changes \u00b7 " + tidy(name);
    theme::text(dl, {l.window.x0 + 18, mid}, Align::Left, title, 17, p.text);
    float x = l.window.x0 + 18 + theme::text_extent(title, 17).x + 18;
    const std::pair<Mode, std::string> modes[] = {{Mode::Uncommitted, "Not committed"},
                                                  {Mode::Branch, tidy(branch_label())}};
    ImGui::PushID("diff-mode");
    std::optional<Mode> clicked_mode;
    for (const auto& [m, label] : modes) {
        const float w = theme::text_extent(label, 12.5f).x + 22;
        const gui::Rect r{x, mid - 13, x + w, mid + 13};
        ImGui::PushID(int(m));
        // Clicking the mode already shown does nothing. The switch waits until the end of body, so
        // this frame is drawn with one state.
        if (sense("##mode", r) && m != mode) clicked_mode = m;
        ImGui::PopID();
        const bool chosen = m == mode;
        if (chosen) {
            theme::fill_rect(dl, r, p.raised, 6);
            theme::outline_rect(dl, r, p.highlight.scaled(0.7f), 6, 1);
        } else if (ImGui::IsItemHovered()) {
            theme::fill_rect(dl, r, p.raised, 6);
        }
        theme::text(dl, theme::centre_of(r), Align::Centre, label, 12.5f, chosen ? p.text : p.dim);
        x = r.x1 + 6;
    }
    ImGui::PopID();
    // Every button was followed by a 6 px gap. This turns the last gap into 18 before the counts.
    x += 18 - 6;

    // Counts of the shown result, an error result counting nothing.
    if (loaded) {
        // The totals are 64-bit, so summing many files' counts cannot overflow.
        std::uint64_t added = 0, removed = 0;
        for (const FileDiff& f : loaded->files) {
            added += f.added;
            removed += f.removed;
        }
        const std::string files = plural(loaded->files.size(), "file");
        theme::text(dl, {x, mid}, Align::Left, files, 12.5f, p.dim);
        x += theme::text_extent(files, 12.5f).x + 10;
        const std::string plus = "+" + std::to_string(added), minus = "-" + std::to_string(removed);
        theme::text(dl, {x, mid}, Align::Left, plus, 12.5f, p.added, Family::Monospace);
        x += theme::text_extent(plus, 12.5f, Family::Monospace).x + 6;
        theme::text(dl, {x, mid}, Align::Left, minus, 12.5f, p.removed, Family::Monospace);
    }

    // Swatches, refresh and close from the right.
    for (std::size_t i = 0; i < kPaletteCount; ++i) {
        const gui::Rect r = l.swatch(i);
        ImGui::PushID("diff-palette");
        // The nested IDs give each swatch's button its own ID.
        ImGui::PushID(int(i));
        if (sense("##swatch", r)) palette = std::uint8_t(i);
        ImGui::PopID();
        ImGui::PopID();
        // IsItemHovered refers to the last item, which is the swatch's invisible button, because
        // PopID adds no item.
        const bool hovered = ImGui::IsItemHovered();
        swatch(dl, r, palettes()[i], p, palette == i, hovered);
        if (hovered) ImGui::SetTooltip("Colors: %s", std::string(palettes()[i].name).c_str());
    }
    if (sense("changes-refresh", l.refresh)) load(frame.repaint, frame.now);
    {
        const bool hovered = ImGui::IsItemHovered();
        if (hovered) {
            theme::fill_rect(dl, l.refresh, p.raised, 6);
            ImGui::SetTooltip("Check again now (it also checks by itself every few seconds)");
        }
        // The refresh glyph stays highlighted while a load runs, whatever the hover.
        theme::text(dl, theme::centre_of(l.refresh), Align::Centre, "\u27f3", 15,
                    loading   ? p.highlight
                    : hovered ? p.text
                              : p.dim);
    }
    if (sense("changes-x", l.close)) close = true;
    {
        const bool hovered = ImGui::IsItemHovered();
        if (hovered) {
            theme::fill_rect(dl, l.close, p.raised, 6);
            ImGui::SetTooltip("Close (Esc)");
        }
        theme::text(dl, theme::centre_of(l.close), Align::Centre, "\u2715", 14, hovered ? p.text : p.dim);
    }
    // A 1 px rule along the header's bottom edge.
    theme::fill_rect(dl, {l.window.x0, l.header.y1 - 1, l.window.x1, l.header.y1}, p.rule);

    // Below the header.
    const char* sentence = nullptr;
    // The order matters: no result yet, then a failure message, then an empty change list. The
    // files are drawn only when none of these applies.
    if (!loaded)
        sentence = "Reading the changes\u2026";
    else if (loaded->message)
        sentence = loaded->message->c_str();
    else if (loaded->files.empty())
        sentence = mode == Mode::Uncommitted ? "Nothing changed since the last commit."
                                             : "This branch has no changes against main.";
    if (sentence) {
        centred_sentence(dl, l.body, sentence, p.dim);
    } else {
        // The selection is settled before file_pane, so the pane always has a file present in the
        // result.
        settle_selection();
        file_pane(frame, l, p);
    }

    // A clicked mode is applied last, after the whole frame was drawn for the old mode.
    if (clicked_mode) switch_mode(*clicked_mode, frame.repaint, frame.now);
    return close;
}

}  // namespace diff
