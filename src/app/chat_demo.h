#pragma once
// Screenshot mode's conversation for the chat view of the first tab, and its question.
#include <vector>

#include "limits/limits.h"
#include "subagents/step.h"

namespace app {

std::vector<subagents::Step> demo_conversation();
limits::Question demo_question();

}  // namespace app
