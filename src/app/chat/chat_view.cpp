/*
 * Draws the chat body with Dear ImGui. chat_body reserves a question panel at the bottom when a
 * question is given, then lays out the transcript above it in a child window. The transcript
 * regroups the steps with blocks every frame and draws at most the last 80 as right-aligned
 * bubbles, markdown text or collapsible tool runs. Each run's open state and the block count seen
 * last frame live in ImGui's state storage, under keys hashed from the tab id. Scrolling follows
 * new blocks, and follows growing content while the view sat at the bottom.
 */
#include "app/chat/chat_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/chat/blocks.h"
#include "gui/repaint.h"
#include "rich_text/markdown.h"
#include "rich_text/rich_text.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace app::chat {

namespace {

using board::Paragraph;
using board::Run;
using board::RunStyle;

// Older blocks are skipped when drawing, so a long conversation costs at most this many blocks per
// frame.
constexpr std::size_t kShownBlocks = 80;
// A task bubble shows at most this many characters of its text.
constexpr std::size_t kBubbleChars = 2000;

Paragraph plain(std::string_view text, float size, gui::Color color, float width, bool bold = false) {
    return board::lay_out({Run{std::string(text), RunStyle{.size = size, .color = color, .bold = bold}}}, width);
}

// Takes a row of the given size at the cursor and draws the paragraph at an offset inside it.
void place(const Paragraph& p, ImVec2 offset, ImVec2 row) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    // The dummy claims the row so layout advances even off screen; the paragraph is drawn only
    // when the row is visible.
    ImGui::Dummy(row);
    if (ImGui::IsItemVisible()) board::draw(ImGui::GetWindowDrawList(), ImVec2(at.x + offset.x, at.y + offset.y), p);
}

float panel_height(const limits::Question& q, float fs, float w, float room) {
    // Mirrors the panel's layout: question text, the heading line plus padding, and 10 more; each
    // choice adds its label at the row's size and width (w - 24) plus the row's 14 padding and 6
    // item spacing. Above 70% of the room the panel is capped and its rows scroll.
    float h = plain(q.text, fs, {}, w).height + (fs * 1.2f + 24) + 10;
    for (const auto& c : q.choices) h += plain(c.second, fs * 0.92f, {}, w - 24).height + 14 + 6;
    return std::min(h, 0.7f * room);
}

void task_bubble(const theme::Theme& t, std::string_view text, float fs, float aw) {
    // Wraps at three quarters of the area less 32 of padding. With aw = 800 the wrap is 568; a
    // 400-wide paragraph gives a 432-wide bubble from x 368 to 800, flush right.
    Paragraph p = plain(utf8_text::first_chars(text, kBubbleChars), fs, t.text, aw * 0.75f - 32);
    float bw = p.width + 32, bh = p.height + 24;
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(aw, bh));
    if (!ImGui::IsItemVisible()) return;
    gui::Rect r{at.x + aw - bw, at.y, at.x + aw, at.y + bh};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Retro themes get square corners.
    theme::fill_rect(dl, r, t.hover, t.retro ? 0 : 16);
    board::draw(dl, ImVec2(r.x0 + 16, r.y0 + 12), p);
}

void text_block(const theme::Theme& t, std::string_view text, float fs, float aw) {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2);
    ImGui::BeginGroup();
    ImGui::Indent(4);
    board::markdown(t, text, fs, 1.0f, aw * 0.94f - 4);
    ImGui::Unindent(4);
    ImGui::EndGroup();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2);
}

// The header row is an invisible button whose clicks flip the run's open flag in `memory` under
// `key`; an open run lists every step below it, result steps in red.
void tools_block(const theme::Theme& t, const Block& b, ImGuiStorage* memory, ImGuiID key, float fs, float aw) {
    ToolsHeader header = tools_header(b.steps);
    Paragraph p = plain(header.text, fs * 0.86f, header.failed ? t.red : t.text_faint, aw - 24);
    ImVec2 at = ImGui::GetCursorScreenPos();
    float h = p.height + 6;
    // Pushing the key keeps every run's "steps" button ID distinct.
    ImGui::PushID(int(key));
    bool clicked = ImGui::InvisibleButton("steps", ImVec2(std::max(aw, 1.0f), h));
    ImGui::PopID();
    bool open = memory->GetBool(key, false);
    // The flipped value is stored and used in the same frame, so the click opens or closes the run
    // at once.
    if (clicked) memory->SetBool(key, open = !open);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) {
        theme::fill_rect(dl, {at.x, at.y, at.x + aw, at.y + h}, t.hover.scaled(0.6f), 6);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    float x = at.x + 8, y = at.y + h / 2;
    ImU32 faint = t.text_faint.to_imgui();
    // The triangle points down for an open run and right for a closed one.
    if (open)
        dl->AddTriangleFilled({x - 3.5f, y - 1.8f}, {x + 3.5f, y - 1.8f}, {x, y + 2.2f}, faint);
    else
        dl->AddTriangleFilled({x - 1.8f, y - 3.5f}, {x - 1.8f, y + 3.5f}, {x + 2.2f, y}, faint);
    board::draw(dl, ImVec2(at.x + 18, at.y + 3), p);
    if (!open) return;
    ImGui::Indent(18);
    for (const subagents::Step& s : b.steps) {
        float size = fs * 0.86f * 0.95f;
        gui::Color color = s.kind == "result" ? t.red : t.text_dim;
        board::label({Run{s.text, RunStyle{.size = size, .color = color}}}, std::max(aw - 18, 1.0f));
    }
    ImGui::Unindent(18);
}

void working_line(const theme::Theme& t, float fs, gui::Repaint* repaint) {
    // Cycles 1 to 3 dots, two steps a second: at 1.2 s, floor(2.4) = 2, 2 % 3 + 1 = 3 dots.
    int dots = int(std::floor(ImGui::GetTime() * 2)) % 3 + 1;
    std::string text = "Claude is working" + std::string(std::size_t(dots), '.');
    board::label({Run{text, RunStyle{.size = fs * 0.9f, .color = t.working}}}, 1e9f);
    // Without input the frame would not be redrawn, so a repaint is asked for to advance the dots.
    if (repaint) repaint->animate_after(250);
}

void transcript(const gui::Rect& area, const std::string& id, const std::vector<subagents::Step>& steps,
                const theme::Theme& t, bool working_shown, float scale, float fs, gui::Repaint* repaint) {
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // Keys derive from the tab id, so each tab keeps its own seen count and open runs.
    const ImGuiID base = ImHashStr(id.c_str());
    const ImGuiID seen_key = ImHashStr("seen", 0, base), steps_seed = ImHashStr("steps", 0, base);

    ImGui::SetCursorScreenPos(theme::min_of(area));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // Vertical spacing follows the scale, never below 0.6 of 8.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, std::max(scale, 0.6f) * 8));
    ImGui::BeginChild(id.c_str(), ImVec2(std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)), false,
                      ImGuiWindowFlags_NoBackground);
    // At the bottom in the last frame: content that grew since is followed.
    bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
    const float aw = ImGui::GetContentRegionAvail().x;

    std::vector<Block> all = blocks(steps);
    if (all.empty()) {
        ImGui::Dummy(ImVec2(0, 20));
        Paragraph p = plain("Write to Claude below. The conversation shows here.", fs, t.text_faint, aw);
        // Centred horizontally; the offset stays at 0 when the hint is wider than the area.
        place(p, ImVec2(std::max(0.0f, (aw - p.width) / 2), 0), ImVec2(aw, p.height));
    }
    // With 100 blocks, drawing starts at index 20.
    for (std::size_t i = all.size() > kShownBlocks ? all.size() - kShownBlocks : 0; i < all.size(); ++i) {
        const Block& b = all[i];
        switch (b.kind) {
            case Block::Kind::Task:
                task_bubble(t, b.text(), fs, aw);
                break;
            case Block::Kind::Text:
                text_block(t, b.text(), fs, aw);
                break;
            case Block::Kind::Tools: {
                // The key hashes the block's index in the full list, so a run keeps its open state
                // while newer blocks are appended after it.
                std::uint64_t index = i;
                tools_block(t, b, memory, ImHashData(&index, sizeof index, steps_seed), fs, aw);
                break;
            }
        }
    }
    if (working_shown) working_line(t, fs, repaint);
    ImGui::Dummy(ImVec2(0, 4));

    int count = int(std::min<std::size_t>(all.size(), INT32_MAX));
    // The default of -1 makes the first frame count as changed, so a newly shown transcript starts
    // scrolled to its end.
    bool changed = memory->GetInt(seen_key, -1) != count;
    // Scrolls to the end when the block count changed, or when the view was at the bottom and
    // there is something to scroll.
    if (changed || (at_bottom && ImGui::GetScrollMaxY() > 0)) ImGui::SetScrollHereY(1.0f);
    memory->SetInt(seen_key, count);
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

// Draws the panel's frame, heading, question and one choice row per choice inside a padded child
// window; returns the key of the row clicked this frame.
std::optional<char> question_panel(const gui::Rect& r, const std::string& id, const limits::Question& q,
                                   const theme::Theme& t, float fs, float w) {
    std::optional<char> chosen;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float radius = t.retro ? 0 : 12;
    theme::fill_rect(dl, r, t.surface, radius);
    theme::outline_rect(dl, r, t.attention.scaled(0.7f), radius, 1);
    ImGui::SetCursorScreenPos(theme::min_of(r));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    // Rows past the panel's limit stay reachable by scrolling.
    ImGui::BeginChild((id + "/question").c_str(), ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysUseWindowPadding);
    board::label({Run{"Your move", RunStyle{.size = fs * 0.8f, .color = t.attention, .bold = true}}}, w);
    board::label({Run{q.text, RunStyle{.size = fs, .color = t.text}}}, w);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4);
    for (std::size_t i = 0; i < q.choices.size(); ++i) {
        // Each row's "choice" button needs its own ID; the first row is the highlighted one.
        ImGui::PushID(int(i));
        if (choice(t, q.choices[i].second, i == 0, fs, w)) chosen = q.choices[i].first;
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    return chosen;
}

}  // namespace

// A highlighted row is filled with the attention colour and darker ink; others get the surface
// fill and a strong border. The label wraps 12 in from each side and is centred vertically.
bool choice(const theme::Theme& t, std::string_view label, bool highlighted, float s, float w) {
    const gui::Color ink = highlighted ? gui::Color::hex(0x1a1202) : t.text;
    Paragraph p = plain(label, s * 0.92f, ink, std::max(w - 24, 1.0f));
    ImVec2 at = ImGui::GetCursorScreenPos();
    float h = p.height + 14;
    bool clicked = ImGui::InvisibleButton("choice", ImVec2(std::max(w, 1.0f), h));
    bool hovered = ImGui::IsItemHovered();
    gui::Rect r{at.x, at.y, at.x + w, at.y + h};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float radius = t.retro ? 0 : 8;
    if (highlighted) {
        theme::fill_rect(dl, r, hovered ? t.attention.scaled(0.85f) : t.attention, radius);
    } else {
        theme::fill_rect(dl, r, hovered ? t.hover : t.surface, radius);
        theme::outline_rect(dl, r, t.border_strong, radius, 1);
    }
    board::draw(dl, ImVec2(r.x0 + 12, (r.y0 + r.y1) / 2 - p.height / 2), p);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return clicked;
}

std::optional<char> chat_body(const gui::Rect& rect, const std::string& id, const std::vector<subagents::Step>& steps,
                              const theme::Theme& t, const std::optional<limits::Question>& question, bool working,
                              float scale, gui::Repaint* repaint) {
    // fs is 14.5 per unit of scale within 8 to 18: scale 1 gives 14.5, scale 2 gives 18.
    scale = std::max(scale, 0.6f);
    const float fs = std::clamp(scale * 14.5f, 8.0f, 18.0f);
    theme::fill_rect(ImGui::GetWindowDrawList(), rect, t.panel);
    // Restored at the end so the child windows leave the caller's cursor where it was.
    ImVec2 cursor = ImGui::GetCursorScreenPos();

    float transcript_bottom = rect.y1;
    std::optional<char> chosen;
    if (question) {
        // The panel is inset 14 on each side and pads 14 on each side inside, so its text gets the
        // width less 56.
        const float w = rect.width() - 56;
        // The panel ends 8 above the rect's bottom; the transcript stops 4 above its top and the
        // area trims 8 more.
        float top = rect.y1 - panel_height(*question, fs, w, rect.height()) - 8;
        transcript_bottom = top - 4;
        chosen = question_panel({rect.x0 + 14, top, rect.x1 - 14, rect.y1 - 8}, id, *question, t, fs, w);
    }
    // The area's bottom never rises above its top, even when the panel takes all the room.
    gui::Rect area{rect.x0 + 14, rect.y0 + 8, rect.x1 - 14, std::max(rect.y0 + 8, transcript_bottom - 8)};
    // While a question is shown the working line is left out.
    transcript(area, id, steps, t, working && !question, scale, fs, repaint);
    ImGui::SetCursorScreenPos(cursor);
    return chosen;
}

}  // namespace app::chat
