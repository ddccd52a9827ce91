#pragma once
// The faces of sub-agent and conversation cards: watch-only cards that scale whole with the zoom.
#include <cstdint>
#include <vector>

#include "conversations/conversations.h"
#include "gui/layout.h"
#include "subagents/subagent.h"
#include "theme/theme.h"

namespace app::board {

// Draws one sub-agent card into R; true when its close button was clicked. `now_ms` is the wall
// clock, `time` the frame's time in seconds (the running dot pulses with it).
bool sub_card(const gui::Rect& r, const subagents::SubAgent& a, const std::vector<subagents::Step>& steps,
              const theme::Theme& t, float zoom, std::uint64_t now_ms, float time);

// What a conversation card's buttons asked for.
enum class ConvClick { None = 0, Close = 1, Continue = 2 };

// Draws one conversation card into R.
ConvClick conv_card(const gui::Rect& r, const conversations::Conv& cv, const std::vector<subagents::Step>& steps,
                    const theme::Theme& t, float zoom, std::uint64_t now_ms);

// The sub-agent card's footer text.
std::string sub_footer(const subagents::SubAgent& a, std::uint64_t now_ms);
// The conversation card's one-line preview: the first line of the last text step that is not
// blank; "…" without steps; empty when no step is text.
std::string conv_preview(const std::vector<subagents::Step>& steps);

}  // namespace app::board
