// Steps grouped into the chat view's messages, and the header of a run of tools.
#include "app/chat/blocks.h"

#include <gtest/gtest.h>

namespace app::chat {
namespace {

using K = Block::Kind;

TEST(ChatBlocks, GroupsRunsOfToolsBetweenMessages) {
    std::vector<subagents::Step> steps = {
        {"task", "Fix it"}, {"tool", "Read a.rs"}, {"tool", "Bash: cargo test"}, {"result", "⚠ that step failed"},
        {"text", "Done."},  {"tool", "Read b.rs"}};
    std::vector<Block> b = blocks(steps);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].kind, K::Task);
    EXPECT_EQ(b[0].text(), "Fix it");
    EXPECT_EQ(b[1].kind, K::Tools);
    EXPECT_EQ(b[1].steps.size(), 3u);
    EXPECT_EQ(b[2].kind, K::Text);
    EXPECT_EQ(b[3].kind, K::Tools);
    EXPECT_EQ(b[3].steps.size(), 1u);

    // A result that opens the transcript starts a run of its own; unknown kinds count as tools.
    std::vector<subagents::Step> odd = {{"result", "x"}, {"other", "y"}, {"task", "z"}};
    b = blocks(odd);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].steps.size(), 2u);
    EXPECT_TRUE(blocks({}).empty());
}

TEST(ChatBlocks, ToolsHeader) {
    struct Case {
        std::vector<subagents::Step> run;
        std::string text;
        bool failed;
    } cases[] = {
        {{{"tool", "Read a"}, {"tool", "Bash: make"}, {"result", "⚠"}}, "2 steps · Bash: make · 1 failed", true},
        {{{"tool", "Read a"}}, "Read a", false},
        {{{"tool", "Read a"}, {"result", "⚠"}}, "Read a · 1 failed", true},
        {{{"result", "⚠"}, {"result", "⚠"}}, "0 steps ·  · 2 failed", true},
        {{{"tool", "A"}, {"tool", "B"}, {"tool", "C"}}, "3 steps · C", false},
    };
    for (const Case& c : cases) {
        ToolsHeader h = tools_header(c.run);
        EXPECT_EQ(h.text, c.text);
        EXPECT_EQ(h.failed, c.failed) << c.text;
    }
}

}  // namespace
}  // namespace app::chat
