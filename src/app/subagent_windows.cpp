// The sub-agent windows: each follows its transcript, looked at once a second and parsed off the
// UI thread through the step cache; closed ones leave the list after the last is drawn.
#include <imgui.h>

#include <chrono>
#include <string>

#include "app/quillmesh.h"
#include "app/settings_widgets.h"
#include "app/subagent_window.h"
#include "bidi/bidi.h"
#include "gui/repaint.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {
// Serves twice: as the window's own interval between checks, and as the step cache's interval
// between looks at the file's time, so a transcript is looked at no more than about once a second.
constexpr auto kLookEvery = std::chrono::milliseconds(1000);
}  // namespace

StepLine step_line(const subagents::Step& step) {
    // A task is made readable for right-to-left text and cut to kTaskChars characters, with an
    // ellipsis added; a 700-character task shows its first 600 and then "…". Tool and result texts
    // skip the bidi pass.
    if (step.kind == "task") {
        std::string text = bidi::display_string(step.text);
        if (utf8_text::length(text) > kTaskChars) text = std::string(utf8_text::first_chars(text, kTaskChars)) + "…";
        return {std::move(text), 12, StepLine::Role::Accent};
    }
    if (step.kind == "tool") return {"▸ " + step.text, 11.5f, StepLine::Role::Dim};
    if (step.kind == "result") return {step.text, 11.5f, StepLine::Role::Red};
    return {bidi::display_string(step.text), 12.5f, StepLine::Role::Text};
}

// The lines are rebuilt from scratch, so `lines` always has one entry per step, in the same order.
void SubWindow::show(std::vector<subagents::Step> read, std::uint64_t at) {
    mtime = at;
    steps = std::move(read);
    lines.clear();
    for (const subagents::Step& s : steps) lines.push_back(step_line(s));
}

bool subwindow_working(std::uint64_t mtime, std::uint64_t now_ms) {
    // The difference is held at 0 when the file's time is ahead of now. A time of 0 means never
    // read, so it is never working. For example, now 100,000 and mtime 50,000 give 50,000, which
    // is below 60,000, so the window shows working.
    return (now_ms > mtime ? now_ms - mtime : 0) < kWorkingMs && mtime != 0;
}

std::string subwindow_header(const SubWindow& w, bool working) {
    return w.type + " · " + (working ? "working" : "quiet") + " · " + std::to_string(w.steps.size()) + " steps";
}

gui::Color step_color(const theme::Theme& t, StepLine::Role role) {
    switch (role) {
        case StepLine::Role::Accent:
            return t.accent;
        case StepLine::Role::Dim:
            return t.text_dim;
        case StepLine::Role::Red:
            return t.red;
        case StepLine::Role::Text:
            break;
    }
    // Reached by Text, and by any role value outside the enum.
    return t.text;
}

void Quillmesh::subagent_windows_step() {
    if (subagent_windows.empty()) return;
    const theme::Theme& t = theme();
    const Instant now = services_.clock->now();
    std::vector<std::size_t> closed;
    for (std::size_t i = 0; i < subagent_windows.size(); ++i) {
        SubWindow& w = subagent_windows[i];
        // The cache may hand back stale steps while a parse runs. Its thread asks for a repaint,
        // and a later check picks up the new time. An unchanged time leaves the lines unbuilt.
        if (!w.last_check || now - *w.last_check > kLookEvery) {
            w.last_check = now;
            CachedTranscript seen = cached_transcript(step_cache, repaint_, w.path, *services_.clock, kLookEvery);
            if (seen.mtime_ms != w.mtime) w.show(std::move(seen.steps), seen.mtime_ms);
        }
        const bool working = subwindow_working(w.mtime, now_ms());

        const std::string title =
            bidi::display_string(w.description) + "###subagent" + utf8_text::to_valid(w.path.string());
        bool open = true;
        ImGui::SetNextWindowSize(ImVec2(520, 420), ImGuiCond_FirstUseEver);
        // New windows step down and right, so a second one does not hide the first.
        const float step = float(i % 8) * 28;
        ImGui::SetNextWindowPos(ImVec2(content_.x0 + 260 + step, content_.y0 + 80 + step), ImGuiCond_FirstUseEver);
        ImGui::PushStyleColor(ImGuiCol_Text, t.text.to_imgui());
        const bool shown = ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings);
        // Popped right after Begin, so only the title bar takes this colour.
        ImGui::PopStyleColor();
        if (shown) {
            text_line(subwindow_header(w, working), 11, working ? t.working : t.text_faint);
            ImGui::Separator();
            if (ImGui::BeginChild("steps", ImVec2(0, 0), false)) {
                for (const StepLine& line : w.lines) {
                    text_line(line.text, line.size, step_color(t, line.role), true);
                    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3);
                }
            }
            ImGui::EndChild();
        }
        // ImGui needs End after every Begin, whether or not the window is shown; the same holds
        // for EndChild.
        ImGui::End();
        // Indices are collected and erased after the loop, so `w` and the indices stay valid while
        // windows are drawn.
        if (!open) closed.push_back(i);
    }
    // Erased from the back. With {1, 3}, index 3 goes first; erasing 1 first would move the window
    // at 3 to 2.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        subagent_windows.erase(subagent_windows.begin() + std::ptrdiff_t(*it));
    // Keeps the working/quiet state and the once-a-second checks going without any input.
    if (repaint_) repaint_->request_after(1000);
}

}  // namespace app
