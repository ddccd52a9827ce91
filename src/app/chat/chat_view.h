#pragma once
// The chat view of a Claude tab: the conversation as messages, a working line while the agent
// runs, and the agent's question with one clickable row per numbered choice.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/layout.h"
#include "limits/limits.h"
#include "subagents/step.h"
#include "theme/theme.h"

namespace gui {
class Repaint;
}

namespace app::chat {

// Draws into `rect` of the current window; returns the key of the choice clicked this frame.
// `scale` below 0.6 counts as 0.6. The working line asks `repaint` for its next dots.
std::optional<char> chat_body(const gui::Rect& rect, const std::string& id, const std::vector<subagents::Step>& steps,
                              const theme::Theme& theme, const std::optional<limits::Question>& question, bool working,
                              float scale, gui::Repaint* repaint = nullptr);

// One choice row of `width` at the cursor, with the label at size × 0.92; true when clicked.
bool choice(const theme::Theme& theme, std::string_view label, bool highlighted, float size, float width);

}  // namespace app::chat
