/*
 * A plain chat body drawn straight onto the window's draw list and clipped to the rect. lines_of
 * flattens the steps into one line per text line, and chat_body draws those lines bottom-up above
 * the working loop and the question, whose choice rows are invisible buttons returning the clicked
 * key.
 */
#include "app/chat_view.h"

#include <imgui.h>

#include "app/painters.h"
#include "theme/paint.h"

namespace app::chat {

namespace {

struct Line {
    std::string text;
    gui::Color color;
    float indent = 0;
};

// One line per line of a step's text, newest at the end; a run of tool calls stays together.
std::vector<Line> lines_of(const std::vector<subagents::Step>& steps, const theme::Theme& t) {
    std::vector<Line> out;
    bool after_tool = false;
    for (const subagents::Step& step : steps) {
        bool tool = step.kind == "tool" || step.kind == "result";
        // A blank line separates steps, except between consecutive tool or result steps.
        if (!out.empty() && !(tool && after_tool)) out.push_back({"", t.term_fg});
        after_tool = tool;
        // On the terminal's background, like the terminal's own text.
        gui::Color color = tool ? t.text_faint : t.term_fg;
        std::size_t start = 0;
        // Using <= makes an empty text still yield one line, and a trailing newline yield an empty
        // last line.
        while (start <= step.text.size()) {
            std::size_t end = step.text.find('\n', start);
            if (end == std::string::npos) end = step.text.size();
            // Only a step's first line gets its mark: "· " for tool and result steps, "› " for
            // tasks.
            std::string mark = start > 0 ? "" : tool ? "· " : step.kind == "task" ? "› " : "";
            out.push_back({mark + step.text.substr(start, end - start), color, tool ? 12.0f : 0.0f});
            start = end + 1;
        }
    }
    return out;
}

}  // namespace

std::optional<char> chat_body(const gui::Rect& rect, const std::string& id, const std::vector<subagents::Step>& steps,
                              const theme::Theme& t, const std::optional<limits::Question>& question, bool working,
                              float scale) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float size = 13 * scale, line = size * 1.45f, pad = 14 * scale, row = 28 * scale;
    dl->PushClipRect(theme::min_of(rect), theme::max_of(rect), true);

    // The question and its choices sit at the bottom; the conversation fills the room above.
    float bottom = rect.y1 - pad;
    std::optional<char> chosen;
    if (question) {
        // Rows stack upward from the bottom: three choices at scale 1 start 84 above it.
        float y = bottom - row * float(question->choices.size());
        for (std::size_t i = 0; i < question->choices.size(); ++i) {
            const auto& [key, label] = question->choices[i];
            gui::Rect r{rect.x0 + pad, y + row * float(i), rect.x1 - pad, y + row * float(i + 1) - 4 * scale};
            ImGui::SetCursorScreenPos(theme::min_of(r));
            // Both the tab id and the row index go into the ID, so buttons stay distinct across
            // tabs and rows.
            ImGui::PushID(id.c_str());
            ImGui::PushID(int(i));
            if (ImGui::InvisibleButton("choice", ImVec2(std::max(1.0f, r.width()), std::max(1.0f, r.height()))))
                chosen = key;
            bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            ImGui::PopID();
            theme::fill_rect(dl, r, hovered ? t.hover : t.surface, t.retro ? 0 : 6 * scale);
            theme::text(dl, {r.x0 + 10 * scale, (r.y0 + r.y1) / 2}, theme::Align::Left,
                        std::string(1, key) + ".  " + label, size, t.text);
        }
        bottom = y - line;
        theme::text(dl, {rect.x0 + pad, bottom}, theme::Align::Left, question->text, size, t.attention);
        bottom -= line;
    }
    if (working) {
        draw_working_loop(dl, {rect.x0 + pad + 10 * scale, bottom}, 20 * scale, t.working, ImGui::GetTime());
        bottom -= line;
    }

    std::vector<Line> lines = lines_of(steps, t);
    float y = bottom;
    // Newest lines first, stopping once y passes the top; blank lines draw nothing but still take
    // a line's height.
    for (auto it = lines.rbegin(); it != lines.rend() && y > rect.y0; ++it, y -= line)
        if (!it->text.empty())
            theme::text(dl, {rect.x0 + pad + it->indent * scale, y}, theme::Align::Left, it->text, size, it->color);
    dl->PopClipRect();
    return chosen;
}

}  // namespace app::chat
