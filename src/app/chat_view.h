#pragma once
// The chat view of a Claude tab: its conversation as messages, and the agent's question with one
// row per numbered choice. This plain version lists the steps; the board brings the full view.
#include <optional>
#include <string>
#include <vector>

#include "gui/layout.h"
#include "limits/limits.h"
#include "subagents/step.h"
#include "theme/theme.h"

namespace app::chat {

// Draws into `rect` of the current window; returns the key of the choice clicked this frame.
std::optional<char> chat_body(const gui::Rect& rect, const std::string& id, const std::vector<subagents::Step>& steps,
                              const theme::Theme& theme, const std::optional<limits::Question>& question, bool working,
                              float scale);

}  // namespace app::chat
