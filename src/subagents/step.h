#pragma once
// One step of an agent's transcript, as the chat view and the sub-agent windows show it.
#include <string>

namespace subagents {

struct Step {
    std::string kind;  // "task", "text", "tool" or "result"
    std::string text;
    bool operator==(const Step&) const = default;
};

}  // namespace subagents
