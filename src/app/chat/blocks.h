#pragma once
// A transcript's steps grouped into the chat view's messages: the user's requests, the agent's
// answers, and each run of tool steps between them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "subagents/step.h"

namespace app::chat {

struct Block {
    enum class Kind { Task, Text, Tools };
    Kind kind = Kind::Text;
    std::span<const subagents::Step> steps;  // one step for Task and Text; the run for Tools

    std::string_view text() const { return steps.empty() ? std::string_view() : steps.front().text; }
};

// Borrows from `steps`, which must outlive the blocks.
std::vector<Block> blocks(const std::vector<subagents::Step>& steps);

// The one-line header of a run of tools, and whether the run holds failed steps.
struct ToolsHeader {
    std::string text;
    bool failed = false;
};
ToolsHeader tools_header(std::span<const subagents::Step> run);

}  // namespace app::chat
