// The palette's window: a search row over the ranked commands, near the top of the window.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "doors/colors.h"
#include "doors/primitives.h"
#include "gui/fonts.h"
#include "gui/modal.h"
#include "palette/keys.h"
#include "palette/match.h"
#include "palette/palette.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace palette {

namespace {

// Pixel sizes: the margin around the search row, the search row's height, a result row's height
// and a key cap's height.
constexpr float kMargin = 14, kSearchHeight = 42, kRowHeight = 34, kCapHeight = 22;

// Offsets are relative to the top of the scrolling list, matching the child window's cursor
// positions.
struct RowPlace {
    float top;                     // within the list
    std::optional<float> heading;  // top of the group heading above the row
};

// Rows one under the other; a heading before each new group while the query is blank.
std::vector<RowPlace> place_rows(const std::vector<Match>& kept, const std::vector<Item>& items, bool headings,
                                 float heading_height, float spacing, float& total) {
    std::vector<RowPlace> places;
    float y = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        RowPlace place{};
        const std::string& group = items[kept[i].index].group;
        if (headings && (i == 0 || group != items[kept[i - 1].index].group)) {
            // Each heading gets 2 px above the first group and 8 px before each later one. Then
            // the heading's height, 2 px and the spacing come before its row. With heading height
            // 14 and spacing 4, the first row starts at 2 + 14 + 2 + 4 = 22.
            y += i == 0 ? 2 : 8;
            place.heading = y;
            y += heading_height + 2 + spacing;
        }
        place.top = y;
        y += kRowHeight + spacing;
        places.push_back(place);
    }
    // The spacing after the last row is taken back, so total is the list's exact height; no rows
    // give 0.
    total = kept.empty() ? 0 : y - spacing;
    return places;
}

void search_row(const gui::Rect& row, const theme::Theme& t, ImDrawList* dl) {
    if (t.retro) {
        theme::fill_rect(dl, row, doors::kWhite);
        doors::bevel(dl, row, false);
    } else {
        theme::fill_rect(dl, row, t.bg, 8);
        theme::outline_rect(dl, row, t.accent.scaled(0.7f), 8, 1);
    }
    const float mid = (row.y0 + row.y1) / 2;
    theme::text(dl, {row.x0 + 18, mid}, theme::Align::Centre, "⌘", 16, t.text_faint);
    theme::text(dl, {row.x1 - 14, mid}, theme::Align::Right, "Esc", 12, t.text_faint);
}

// Caps from the last to the first, ending 10 px inside the row's right edge.
void key_caps(const std::vector<std::string>& caps, const gui::Rect& row, gui::Color text, const theme::Theme& t,
              ImDrawList* dl) {
    float right = row.x1 - 10;
    const float top = (row.y0 + row.y1 - kCapHeight) / 2;
    for (auto cap = caps.rbegin(); cap != caps.rend(); ++cap) {
        // Each cap is its text width plus 7 px on each side, at least 24 px wide, and the next cap
        // ends 5 px to its left.
        const float width = std::max(theme::text_extent(*cap, 12).x + 14, 24.0f);
        const gui::Rect r{right - width, top, right, top + kCapHeight};
        if (t.retro) {
            theme::fill_rect(dl, r, doors::kFace);
            doors::bevel(dl, r, true);
        } else {
            theme::outline_rect(dl, r, t.border_strong, 5, 1);
        }
        theme::text(dl, theme::centre_of(r), theme::Align::Centre, *cap, 12, t.retro ? doors::kBlack : text);
        right = r.x0 - 5;
    }
}

// The ranked rows in a scroll area under the search row; returns the item a click chose.
std::optional<std::size_t> list_rows(Palette& p, const std::vector<Match>& kept, const std::vector<Item>& items,
                                     bool blank, const theme::Theme& t, const gui::Rect& content, float w) {
    std::optional<std::size_t> chosen;
    // A sample with a capital and a descender sets the heading line's height.
    const float heading_height = theme::text_extent("Ag", 12).y;
    float total = 0;
    const std::vector<RowPlace> places =
        place_rows(kept, items, blank, heading_height, ImGui::GetStyle().ItemSpacing.y, total);
    // The list shows at most 60% of the content height, held between 200 and 470 px, and shrinks
    // to the rows when they need less. Content 1000 px tall gives 470, and 500 px gives 300.
    const float height = std::min(total, std::clamp(0.6f * content.height(), 200.0f, 470.0f));
    // The child's background is transparent so the modal's surface shows through.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild("command-k-list", {w, height}, false);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // A list scrolled under a pointer that stands still keeps its selection.
    const bool moved = ImGui::GetIO().MouseDelta.x != 0 || ImGui::GetIO().MouseDelta.y != 0;
    const float row_width = ImGui::GetContentRegionAvail().x;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Item& item = items[kept[i].index];
        if (places[i].heading) {
            // Positions come from the precomputed places rather than from layout flow, so headings
            // and rows agree with the total height.
            ImGui::SetCursorPos({0, *places[i].heading});
            const ImVec2 at = ImGui::GetCursorScreenPos();
            theme::text(list, {at.x, at.y + heading_height / 2}, theme::Align::Left, item.group, 12, t.text_faint);
        }
        ImGui::SetCursorPos({0, places[i].top});
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const gui::Rect r{at.x, at.y, at.x + row_width, at.y + kRowHeight};
        ImGui::PushID(int(i));
        // An invisible button takes hover and clicks for the row. IDs are pushed per index because
        // every button shares the label.
        const bool clicked = ImGui::InvisibleButton("row", {row_width, kRowHeight});
        ImGui::PopID();
        // Hover moves the selection only when the pointer moved this frame.
        if (ImGui::IsItemHovered() && moved) p.selected = i;
        if (clicked) chosen = kept[i].index;

        gui::Color text = t.text_dim;
        if (i == p.selected) {
            theme::fill_rect(list, r, t.retro ? doors::kNavy : t.hover, t.retro ? 0 : 8);
            text = t.retro ? doors::kWhite : t.text;
            // Scrolls only as far as needed to show the whole row, then clears the request so
            // later frames scroll freely.
            if (p.scroll_to_selection) {
                const float view = ImGui::GetScrollY();
                if (places[i].top < view) ImGui::SetScrollY(places[i].top);
                if (places[i].top + kRowHeight > view + height) ImGui::SetScrollY(places[i].top + kRowHeight - height);
                p.scroll_to_selection = false;
            }
        }
        const float mid = (r.y0 + r.y1) / 2;
        theme::text(list, {r.x0 + 12, mid}, theme::Align::Left, item.label, 14.5f, text);
        // While searching there are no headings, so the group follows the label, starting 10 px
        // past its end.
        if (!blank) {
            const float after = theme::text_extent(item.label, 14.5f).x;
            theme::text(list, {r.x0 + 22 + after, mid}, theme::Align::Left, item.group, 12, t.text_faint);
        }
        key_caps(item.keys, r, text, t, list);
    }
    // Placing the cursor at the total height makes the child's content extent match the rows for
    // scrolling.
    ImGui::SetCursorPos({0, total});
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return chosen;
}

}  // namespace

// The row is at most 660 px wide with at least 20 px clear on each side, centred. It sits 12% of
// the height (at least 40 px) plus the margin below the content top. Content 1200 by 800 at the
// origin gives x 270 to 930 and top 110.
gui::Rect search_row_rect(const gui::Rect& content) {
    const float w = std::min(content.width() - 40, 660.0f);
    const float centre = (content.x0 + content.x1) / 2;
    const float top = content.y0 + std::max(0.12f * content.height(), 40.0f) + kMargin;
    return {centre - w / 2, top, centre + w / 2, top + kSearchHeight};
}

std::optional<std::size_t> Palette::show(gui::FrameInput& input, const theme::Theme& t, const std::vector<Item>& items,
                                         const gui::Rect& content) {
    if (!open) return std::nullopt;
    // Ranked from the query as it stood before this frame's typing, so the keys and the drawn list
    // use the same rows.
    const std::vector<Match> kept = rank(query, items);
    // Keys are read and consumed before anything is drawn, so the palette's keys reach no other
    // widget this frame.
    const KeyOutcome keys = read_keys(*this, input, kept.size());
    // read_keys has already cleared open on Escape, so nothing is drawn.
    if (keys.dismissed) return std::nullopt;
    std::optional<std::size_t> chosen;

    const gui::Rect row = search_row_rect(content);
    const float w = row.width();
    gui::ModalOptions options;
    options.width = w + 2 * kMargin;
    options.top = row.y0 - kMargin;
    // The backdrop dims less on light themes.
    options.backdrop = gui::Color::premultiplied(0, 0, 0, t.light ? 60 : 130);
    options.close_on_escape = false;  // taken above, before anything is drawn
    ImGui::PushStyleColor(ImGuiCol_WindowBg, t.surface.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, t.border_strong.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, t.retro ? 0.0f : 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMargin, kMargin));
    bool stays = true;
    // The query from before the field edits it decides whether the selection resets and whether
    // Enter must re-rank.
    const std::string before = query;
    if (gui::begin_modal("command-k", stays, options)) {
        search_row(row, t, ImGui::GetWindowDrawList());

        constexpr float kFieldSize = 15;
        ImGui::SetCursorScreenPos({row.x0 + 36, row.y0 + 8});
        ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, kFieldSize));
        // The field starts 8 px down. Vertical padding of (42 - 16 - 15) / 2 = 5.5 px makes it 26
        // px tall, which leaves 8 px below it as well.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, (kSearchHeight - 16 - kFieldSize) / 2});
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        // The row is the field's face; the field itself shows only its text.
        for (ImGuiCol c : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
            ImGui::PushStyleColor(c, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_Text, (t.retro ? doors::kBlack : t.text).to_imgui());
        // The field leaves 36 px on the left for the symbol and 50 px on the right for the Esc
        // hint, and is never narrower than 1 px.
        ImGui::SetNextItemWidth(std::max(1.0f, row.width() - 36 - 50));
        if (focus_search) {
            // Focus is requested once, on the draw after toggle; clearing the flag lets the user
            // click elsewhere afterwards.
            ImGui::SetKeyboardFocusHere();
            focus_search = false;
        }
        ImGui::InputTextWithHint("##command-k-search", "Type a command…", &query);
        // Pops the three frame colours and the text colour pushed above.
        ImGui::PopStyleColor(4);
        ImGui::PopStyleVar(2);
        ImGui::PopFont();
        ImGui::SetCursorScreenPos({row.x0, row.y1});
        // A zero-height spacer across the row makes the window's layout reach the search row's
        // width and bottom.
        ImGui::Dummy({w, 0});
        ImGui::SetCursorScreenPos({row.x0, row.y1 + 8});

        if (kept.empty()) {
            // Painted at a place of its own: a text item after the zero-width spacers landed
            // outside what the window showed.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // Reserves 44 px for the message, whose text is painted centred in that height.
            ImGui::Dummy({w, 44});
            theme::text(ImGui::GetWindowDrawList(), {at.x + 14, at.y + 22}, theme::Align::Left,
                        "Nothing matches. Try other words.", 13, t.text_faint);
        } else {
            // Headings appear only when the query was blank, the same test rank used for kept.
            if (auto clicked = list_rows(*this, kept, items, utf8_text::trim(before).empty(), t, content, w))
                chosen = clicked;
        }
        gui::end_modal();
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);

    // Any edit sends the selection back to the first row.
    if (query != before) selected = 0;
    // Text typed in the same frame as Enter is in the query by now: Enter picks from its list.
    if (keys.enter && !chosen) {
        // Re-ranks only when the text changed, and the selection is clamped to the new list.
        const std::vector<Match> now = query == before ? kept : rank(query, items);
        if (!now.empty()) chosen = now[std::min(selected, now.size() - 1)].index;
    }
    // Closes on a choice or when begin_modal cleared stays.
    if (!stays || chosen) open = false;
    return chosen;
}

}  // namespace palette
