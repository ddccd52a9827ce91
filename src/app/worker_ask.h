#pragma once
// The body of the approval dialog for a new worker: who asks, the worker's title, its task, and
// the three answers.
#include <optional>
#include <string>

#include "app/worker_tools.h"
#include "theme/theme.h"

namespace app {

inline constexpr float kWorkerAskWidth = 500.0f;
inline constexpr float kWorkerAskTaskHeight = 220.0f;  // a longer task scrolls inside its box

// Draws inside the open modal; the button clicked in this frame, if any.
std::optional<AskChoice> worker_ask_body(const theme::Theme& theme, const std::string& lead, const std::string& title,
                                         const std::string& task);

}  // namespace app
