/*
 * Lays out the body of the worker approval dialog inside an already open modal. It draws a heading
 * naming the lead, an explanatory line, the worker's title, the task as Markdown in a rounded box
 * that scrolls, and three buttons. All text wraps at kWorkerAskWidth, and the lead's name and the
 * title pass through bidi display conversion. A choice comes back only in the frame a button is
 * clicked, and the caller acts on it.
 */
#include "app/worker_ask.h"

#include <imgui.h>

#include <algorithm>

#include "bidi/bidi.h"
#include "gui/fonts.h"
#include "gui/glyph_cache.h"
#include "rich_text/markdown.h"

namespace app {

namespace {

constexpr float kTaskText = 12.5f;
constexpr float kTaskMargin = 10.0f;

void wrapped(const std::string& text, float size, gui::Color color) {
    ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, size));
    ImGui::PushStyleColor(ImGuiCol_Text, color.to_imgui());
    // The wrap position is relative to the current cursor, so each block wraps 500 px from where
    // it starts.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWorkerAskWidth);
    // The text's glyphs are requested before it is drawn.
    gui::want_glyphs(text);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void gap(float height) { ImGui::Dummy(ImVec2(kWorkerAskWidth, height)); }

// The task as Markdown on the panel colour; at most 220 high, the rest scrolls.
void task_box(const theme::Theme& t, const std::string& task) {
    // inner is 500 - 2·10 = 480. The wrap width also leaves room for a scrollbar, so overflowing
    // text is not drawn under it.
    const float inner = kWorkerAskWidth - 2 * kTaskMargin;
    const float wrap = inner - ImGui::GetStyle().ScrollbarSize;
    // Measured at the same wrap width used for drawing, so a short task fits exactly. A task 300
    // high gets a box 220 + 20 high and scrolls.
    const float height = std::min(board::markdown_height(t, task, kTaskText, wrap), kWorkerAskTaskHeight);

    ImGui::PushStyleColor(ImGuiCol_ChildBg, t.panel.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kTaskMargin, kTaskMargin));
    // The outer child carries the panel colour, the rounding and the padding, and never scrolls;
    // the inner "task" child does the scrolling.
    ImGui::BeginChild(
        "task-box", ImVec2(kWorkerAskWidth, height + 2 * kTaskMargin), false,
        ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Transparent, so the outer panel colour shows through the scrolling area.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, gui::Color::transparent().to_imgui());
    ImGui::BeginChild("task", ImVec2(inner, height), false);
    board::markdown(t, task, kTaskText, 1.0f, wrap);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::EndChild();
    // Pops the three style variables pushed before the outer child; every push in this function is
    // matched by a pop.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

float button_width(const char* label, float least) {
    // At least `least` wide, or the label plus frame padding if that is wider.
    return std::max(least, ImGui::CalcTextSize(label).x + 2 * ImGui::GetStyle().FramePadding.x);
}

}  // namespace

std::optional<AskChoice> worker_ask_body(const theme::Theme& t, const std::string& lead, const std::string& title,
                                         const std::string& task) {
    wrapped(bidi::display_string(lead) + " wants to start a worker", 17.0f, t.text);
    gap(4);
    wrapped("A separate Claude agent in a new tab, working on this task. It appears on the board joined to its lead.",
            12.5f, t.text_dim);
    gap(10);
    wrapped(bidi::display_string(title), 14.5f, t.text);
    task_box(t, task);
    gap(12);

    std::optional<AskChoice> choice;
    // Dark ink, to be read on the attention colour of the Allow button.
    const gui::Color ink = gui::Color::rgb(26, 18, 2);
    ImGui::PushStyleColor(ImGuiCol_Button, t.attention.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, t.attention.scaled(0.9f).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, t.attention.scaled(0.8f).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, ink.to_imgui());
    if (ImGui::Button("Allow", ImVec2(button_width("Allow", 80), 30))) choice = AskChoice::Allow;
    // Only Allow wears the attention colours; the other two buttons use the theme defaults.
    ImGui::PopStyleColor(4);
    ImGui::SameLine();
    const char* all = "Allow all from this agent";
    if (ImGui::Button(all, ImVec2(button_width(all, 0), 30))) choice = AskChoice::AllowAll;
    ImGui::SameLine();
    if (ImGui::Button("Don't allow", ImVec2(button_width("Don't allow", 0), 30))) choice = AskChoice::DontAllow;
    // Holds at most the button clicked this frame; otherwise nullopt.
    return choice;
}

}  // namespace app
