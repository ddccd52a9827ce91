/*
 * Groups transcript steps into chat blocks: each task or text step becomes a block of its own, and
 * consecutive steps of any other kind extend one Tools block by widening its span over the
 * caller's vector. tools_header then sums up such a run for its one-line header.
 */
#include "app/chat/blocks.h"

namespace app::chat {

std::vector<Block> blocks(const std::vector<subagents::Step>& steps) {
    std::vector<Block> out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::span<const subagents::Step> one(&steps[i], 1);
        if (steps[i].kind == "task")
            out.push_back({Block::Kind::Task, one});
        else if (steps[i].kind == "text")
            out.push_back({Block::Kind::Text, one});
        else if (!out.empty() && out.back().kind == Block::Kind::Tools)
            out.back().steps = std::span<const subagents::Step>(out.back().steps.data(), out.back().steps.size() + 1);
        else
            out.push_back({Block::Kind::Tools, one});
    }
    return out;
}

ToolsHeader tools_header(std::span<const subagents::Step> run) {
    std::size_t tools = 0, failed = 0;
    std::string_view last;
    for (const subagents::Step& s : run) {
        if (s.kind == "tool") {
            ++tools;
            last = s.text;
        } else if (s.kind == "result") {
            // Every result step in the run counts as one failed step.
            ++failed;
        }
    }
    ToolsHeader h;
    // Three tool steps ending with "Read a.ts" give "3 steps · Read a.ts"; a single tool step
    // shows its text alone.
    h.text = tools == 1 ? std::string(last) : std::to_string(tools) + " steps · " + std::string(last);
    if (failed > 0) h.text += " · " + std::to_string(failed) + " failed";
    h.failed = failed > 0;
    return h;
}

}  // namespace app::chat
