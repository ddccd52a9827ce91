// Sub-agent and conversation cards: header with status, chips and close button, a body of
// transcript steps (or one status line when zoomed out) and a footer.
#include "app/board/extra_card_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/board/extra_cards.h"
#include "app/settings_widgets.h"
#include "bidi/bidi.h"
#include "clock/clock.h"
#include "gui/fonts.h"
#include "gui/repaint.h"
#include "painters/painters.h"
#include "rich_text/markdown.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace app::board {

namespace {

// Below this zoom both card kinds draw a single status line instead of the scrolling step body
// (sub_card and conv_card each test zoom < kLiveZoom).
constexpr float kLiveZoom = 0.45f;

// A widget id of a fixed text and a card's key.
std::string key_id(std::string_view name, std::string_view key) { return std::string(name) + "##" + std::string(key); }

// The close button centred at (cx, cy); true on a primary click.
bool close_button(ImDrawList* dl, const theme::Theme& t, float cx, float cy, const std::string& id, const char* tip) {
    // The invisible 20×20 button is added before the glyph, so IsItemHovered refers to it and the
    // ✕ brightens while hovered.
    ImGui::SetCursorScreenPos({cx - 10, cy - 10});
    bool clicked = ImGui::InvisibleButton(id.c_str(), {20, 20});
    bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetTooltip("%s", tip);
    theme::text(dl, {cx, cy}, theme::Align::Centre, "✕", 12, hovered ? t.text : t.text_faint);
    return clicked;
}

// A chip ending at x on the header's centre line; x moves to its left edge less 5.
void chip(ImDrawList* dl, const theme::Theme& t, float& x, float cy, const std::string& text, gui::Color color) {
    // The pill is the text width plus 6 points of padding on each side and 18 points high, and
    // radius 9 makes its ends round. For example, x = 300 with text 40 wide gives w = 52 and a
    // pill from 248 to 300.
    float w = theme::text_extent(text, 10.5f).x + 12;
    gui::Rect pill{x - w, cy - 9, x, cy + 9};
    theme::fill_rect(dl, pill, t.hover, 9);
    theme::text(dl, theme::centre_of(pill), theme::Align::Centre, text, 10.5f, color);
    // Chips are laid out right to left: in the example above x becomes 243, so the next chip ends
    // 5 points left of this one.
    x = pill.x0 - 5;
}

// How many characters fit in `room` at `per_char` points each, never fewer than 4. For example,
// room 100 at 7.2 gives 13.88, so 13; a negative room still gives 4.
std::size_t chars_for(float room, float per_char) { return std::size_t(std::floor(std::max(room / per_char, 4.0f))); }

// Text sizes follow the zoom; half points keep the baked font sizes few.
float step_size(float zoom) { return std::round(std::clamp(zoom * 12.5f, 7.0f, 16.0f) * 2) / 2; }

// The steps in a scroll area that stays at the bottom while it is there.
void step_body(const gui::Rect& body, const std::string& salt, const std::vector<subagents::Step>& steps,
               std::size_t from, const theme::Theme& t, float zoom, float opacity, std::size_t task_chars,
               bool task_ellipsis, const char* task_prefix) {
    // ImGui reads a child size of 0 as "fill what remains", so each side is kept at 1 point or
    // more.
    ImGui::SetCursorScreenPos({body.x0, body.y0});
    // A transparent child background lets the card's surface show through; the colour is popped
    // after EndChild.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, 0);
    if (ImGui::BeginChild(salt.c_str(), {std::max(body.width(), 1.0f), std::max(body.height(), 1.0f)}, false)) {
        // Examples of step_size: zoom 0.9 gives 11.25, doubled to 22.5, rounded to 23, so 11.5;
        // zoom 0.5 gives 6.25, which is clamped up to 7.
        float f = step_size(zoom);
        // The gap between steps grows with the zoom, with a floor of 0.6 × 3 = 1.8 points.
        float gap = std::max(zoom, 0.6f) * 3;
        float width = ImGui::GetContentRegionAvail().x;
        for (std::size_t i = from; i < steps.size(); ++i) {
            const subagents::Step& s = steps[i];
            if (s.kind == "result") {
                text_line(s.text, f * 0.9f, t.red, true);
            } else if (s.kind == "task") {
                // A task step is cut to task_chars code points before bidi reordering; the
                // ellipsis is added only when task_ellipsis is set and the text was really longer.
                std::string text = std::string(utf8_text::first_chars(s.text, task_chars));
                bool cut = task_ellipsis && utf8_text::length(s.text) > task_chars;
                text = task_prefix + bidi::display_string(text) + (cut ? "…" : "");
                text_line(text, f * 0.92f, t.accent.scaled(opacity), true);
            } else if (s.kind == "tool") {
                // Tool steps get a ▸ mark in the faint colour; any kind not named here is drawn as
                // markdown across the whole content width.
                text_line("▸ " + s.text, f * 0.85f, t.text_faint, true);
            } else {
                markdown(t, s.text, f, opacity, width);
            }
            ImGui::Dummy({0, gap});
        }
        // The scroll values describe the content from the last frame. If the view was within 1
        // point of the bottom, it is pinned to the new end, so fresh steps stay in view; a view
        // the user scrolled up is left where it is.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1.0f);
    }
    // EndChild must be called even when BeginChild returned false.
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

}  // namespace

std::string sub_footer(const subagents::SubAgent& a, std::uint64_t now_ms) {
    // The difference stops at 0 instead of wrapping the unsigned value when `later` is not after
    // `earlier`.
    auto since = [](std::uint64_t later, std::uint64_t earlier) { return later > earlier ? later - earlier : 0; };
    // A running agent counts time from its start to now. A finished one uses modified_ms as its
    // end: started_ms 1000 and modified_ms 66000 give "ran 1m 5s".
    if (a.running)
        return "started " + local_clock(a.started_ms) + " · " + short_duration(since(now_ms, a.started_ms)) +
               " so far · watch-only";
    return local_clock(a.modified_ms) + " · ran " + short_duration(since(a.modified_ms, a.started_ms)) +
           " · watch-only";
}

bool sub_card(const gui::Rect& r, const subagents::SubAgent& a, const std::vector<subagents::Step>& steps,
              const theme::Theme& t, float zoom, std::uint64_t now_ms, float time) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float W = r.width(), H = r.height();
    // Finished sub-agents have their title and steps dimmed to 0.78 opacity.
    const float o = a.running ? 1.0f : 0.78f;
    const float cy = r.y0 + 15.5f;
    // The clip is 2 points wider than the card so the outline is not cut. It stays pushed for
    // everything drawn until PopClipRect.
    dl->PushClipRect({r.x0 - 2, r.y0 - 2}, {r.x1 + 2, r.y1 + 2}, true);
    theme::fill_rect(dl, r, t.surface, 8);
    theme::outline_rect(dl, r, a.running ? t.working.scaled(0.6f) : t.border, 8, 1);
    theme::segment(dl, {r.x0, r.y0 + 31}, {r.x1, r.y0 + 31}, t.border, 1);
    if (a.running) {
        // The dot's brightness swings between 0.5 and 1 with |sin 3t|, which repeats about every
        // 1.05 s.
        float f = std::fabs(std::sin(3 * time)) * 0.5f + 0.5f;
        dl->AddCircleFilled({r.x0 + 14, cy}, 4, t.working.scaled(f).to_imgui());
    } else {
        theme::text(dl, {r.x0 + 14, cy}, theme::Align::Centre, "✓", 11, t.green);
    }
    bool closed =
        close_button(dl, t, r.x1 - 16, cy, key_id("sub-x", a.id), "Close this card (Show closed brings it back)");
    float x = r.x1 - 32;
    // Chips drop out as the card narrows: the status chip needs more than 280 points of width, and
    // the agent type more than 420.
    if (W > 280) chip(dl, t, x, cy, a.running ? "working" : "done", a.running ? t.working : t.text_faint);
    if (W > 420) chip(dl, t, x, cy, a.agent_type, t.text_dim);
    // The title's room runs from its left edge to the leftmost chip, less a margin, and is never
    // below 20 points.
    std::string title = elide(bidi::display_string(a.description), chars_for(std::max(x - r.x0 - 28, 20.0f), 7.2f));
    theme::text(dl, {r.x0 + 26, cy}, theme::Align::Left, title, 12.5f, t.text.scaled(o));
    // The footer appears only on cards taller than 85 points; the body then stops 24 points above
    // the bottom.
    bool footer = H > 85;
    if (footer) theme::text(dl, {r.x0 + 12, r.y1 - 12}, theme::Align::Left, sub_footer(a, now_ms), 10.5f, t.text_faint);
    float bottom = footer ? r.y1 - 24 : r.y1;
    if (steps.empty() || zoom < kLiveZoom) {
        std::string line = elide(a.current, chars_for(W - 26, 6.5f));
        // The y is the line's centre, half of the 11.5-point size below its top, because
        // theme::text centres vertically.
        theme::text(dl, {r.x0 + 13, r.y0 + 42 + 11.5f / 2}, theme::Align::Left, line, 11.5f, t.text_dim);
    } else {
        // The body is inset 11 points from each side and runs from under the header to 6 points
        // above the footer. All steps are passed, with task text up to 400 characters, an ellipsis
        // and no prefix.
        step_body({r.x0 + 11, r.y0 + 38, r.x1 - 11, bottom - 6}, key_id("sub-body", a.id), steps, 0, t, zoom, o, 400,
                  true, "");
    }
    dl->PopClipRect();
    return closed;
}

std::string conv_preview(const std::vector<subagents::Step>& steps) {
    if (steps.empty()) return "…";
    // The steps are walked from the last one back, so the newest text step that is not blank wins.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->kind != "text" || utf8_text::trim(it->text).empty()) continue;
        std::string_view text = it->text;
        // The first line that is not blank, as written.
        while (!text.empty()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // A trailing \r is dropped, so CRLF text splits the same way as LF text. For example,
            // "\n  \r\nHello\r\nworld" yields "Hello", untrimmed.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!utf8_text::trim(line).empty()) return std::string(line);
            // The last piece has no newline; once it has been tested there is nothing left.
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
    return "";
}

ConvClick conv_card(const gui::Rect& r, const conversations::Conv& cv, const std::vector<subagents::Step>& steps,
                    const theme::Theme& t, float zoom, std::uint64_t now_ms) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float W = r.width(), H = r.height();
    const bool active = conv_active(cv, now_ms);
    const bool can_continue = conv_can_continue(cv, now_ms);
    dl->PushClipRect({r.x0 - 2, r.y0 - 2}, {r.x1 + 2, r.y1 + 2}, true);
    theme::fill_rect(dl, r, t.surface, 8);
    theme::outline_rect(dl, r, active ? t.green.scaled(0.6f) : t.border, 8, 1);
    // The header is 31 points tall, but only 40% of the height on short cards: H = 50 gives hh =
    // 20, and the centre line moves with it.
    const float hh = std::min(H * 0.4f, 31.0f);
    const float cy = r.y0 + hh / 2;
    theme::segment(dl, {r.x0, r.y0 + hh}, {r.x1, r.y0 + hh}, t.border, 1);
    dl->AddCircleFilled({r.x0 + 14, cy}, 4, (active ? t.green : t.text_faint).to_imgui());
    bool closed =
        close_button(dl, t, r.x1 - 16, cy, key_id("conv-x", cv.id), "Close this card (Show closed brings it back)");
    float x = r.x1 - 32;
    // The chips are status above 240 points of width, role above 300 when it is set, and the
    // worktree (elided to 18) above 440.
    if (W > 240) chip(dl, t, x, cy, active ? "active" : "idle", active ? t.green : t.text_faint);
    if (W > 300 && cv.role) chip(dl, t, x, cy, *cv.role, t.attention);
    if (W > 440 && cv.worktree) chip(dl, t, x, cy, elide(*cv.worktree, 18), t.text_dim);
    std::string title = elide(bidi::display_string(cv.title), chars_for(std::max(x - r.x0 - 28, 20.0f), 7.2f));
    theme::text(dl, {r.x0 + 26, cy}, theme::Align::Left, title, 12.5f, t.text);

    // The footer is 34 points and exists only above 95 points of height. Without it F is the
    // bottom edge, and the divider lands on the border.
    const float fh = H > 95 ? 34 : 0;
    const float F = r.y1 - fh;
    theme::segment(dl, {r.x0, F}, {r.x1, F}, t.border, 1);
    if (fh > 0)
        theme::text(dl, {r.x0 + 12, (r.y1 + F) / 2}, theme::Align::Left, "updated " + local_clock(cv.modified_ms),
                    10.5f, t.text_faint);
    bool go = false;
    if (W > 240 && fh > 0) {
        // The button is 110 points wide and fills the footer less 5 points above and below. It is
        // drawn even when continuing is refused, but with faint text.
        gui::Rect b{r.x1 - 120, F + 5, r.x1 - 10, F + 5 + fh - 10};
        ImGui::SetCursorScreenPos({b.x0, b.y0});
        go = ImGui::InvisibleButton(key_id("conv-cont", cv.id).c_str(), {b.width(), b.height()});
        theme::fill_rect(dl, b, t.hover, 6);
        // IsItemHovered here still refers to the invisible Continue button, the last item added.
        theme::outline_rect(dl, b, ImGui::IsItemHovered() ? t.border_strong : t.border, 6, 1);
        theme::text(dl, theme::centre_of(b), theme::Align::Centre, "Continue here", 11.5f,
                    can_continue ? t.text : t.text_faint);
        if (ImGui::IsItemHovered()) {
            const char* tip = "Open this conversation as a live tab, to reply and keep working";
            // The tooltip checks the reasons in this order: worktree, then active, then an
            // unusable id. These are the three conditions that conv_can_continue tests.
            if (cv.worktree)
                tip = "This one ran in a separate worktree folder, so it can't be continued from the project folder.";
            else if (active)
                tip = "It is active in another app right now; continuing it here too would mix the two.";
            else if (!can_continue)
                tip = "This conversation's name is not one the agent accepts, so it can't be continued here.";
            ImGui::SetTooltip("%s", tip);
        }
    } else {
        ImGui::PushID(key_id("conv-cont-none", cv.id).c_str());
        ImGui::PopID();
    }
    // The body or preview line is drawn only when at least 24 points lie between the header
    // divider and the footer.
    if (F - (r.y0 + hh + 1) >= 24) {
        if (!steps.empty() && zoom >= kLiveZoom) {
            // Only the last 60 steps are passed: 75 steps start from index 15. Task text gets 600
            // characters, no ellipsis and a "› " prefix.
            std::size_t from = steps.size() > 60 ? steps.size() - 60 : 0;
            step_body({r.x0 + 11, r.y0 + hh + 7, r.x1 - 11, F - 6}, key_id("conv-body", cv.id), steps, from, t, zoom,
                      1.0f, 600, false, "› ");
        } else {
            // conv_preview gives "…" when there are no steps, so an empty conversation still shows
            // a line.
            std::string line = elide(bidi::display_string(conv_preview(steps)), chars_for(W - 22, 6));
            theme::text(dl, {r.x0 + 11, r.y0 + hh + 9 + 5.5f}, theme::Align::Left, line, 11, t.text_dim);
        }
    }
    dl->PopClipRect();
    // Close wins over Continue in the same frame. A click on Continue counts only when the
    // conversation can be continued.
    if (closed) return ConvClick::Close;
    if (go && can_continue) return ConvClick::Continue;
    return ConvClick::None;
}

}  // namespace app::board
