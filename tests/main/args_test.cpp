#include <gtest/gtest.h>

#include "main/args.h"

TEST(ScreenshotArgument, FirstOneWinsAndNeedsAPath) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> path;
    } cases[] = {
        {{"quillmesh"}, std::nullopt},
        {{"quillmesh", "--screenshot", "a.png"}, "a.png"},
        {{"quillmesh", "--screenshot"}, std::nullopt},  // last argument: a normal start
        {{"quillmesh", "--screenshot", "a.png", "--screenshot", "b.png"}, "a.png"},
        {{"quillmesh", "x", "--screenshot", "--screenshot"}, "--screenshot"},
        {{"quillmesh", "--Screenshot", "a.png"}, std::nullopt},
        {{"quillmesh", "--screenshot=a.png"}, std::nullopt},
        {{"--screenshot", "self.png"}, "self.png"},  // the program's own path is an argument too
    };
    for (const auto& c : cases) EXPECT_EQ(entry::screenshot_path(c.args), c.path) << c.args.size();
}
