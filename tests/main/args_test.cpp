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

TEST(ScreenshotSize, WidthByHeightAtLeastTheSmallestWindow) {
    using Size = std::optional<std::pair<int, int>>;
    struct Case {
        const char* text;
        Size size;
    } cases[] = {
        {"800x500", std::pair(800, 500)},
        {"700x300", std::pair(760, 480)},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"800", std::nullopt},
        {"800x", std::nullopt},
        {"x500", std::nullopt},
        {"800x500x2", std::nullopt},
        {"-800x500", std::nullopt},
        {"99999x500", std::nullopt},
        {"800X500", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry::screenshot_size(c.text, 760, 480), c.size) << (c.text ? c.text : "none");
}

TEST(CommandLine, FirstOptionDecidesAndUnknownOptionsAreRefused) {
    using Ask = entry::CommandLine::Ask;
    struct Case {
        std::vector<std::string> args;
        Ask ask;
    } cases[] = {
        {{"quillmesh"}, Ask::Run},
        {{"quillmesh", "--screenshot", "a.png"}, Ask::Run},
        {{"quillmesh", "--screenshot", "--help"}, Ask::Run},  // a path, however it looks
        {{"quillmesh", "--screenshot"}, Ask::Run},
        {{"quillmesh", "folder", "-"}, Ask::Run},  // not options: ignored as before
        {{"quillmesh", "--help"}, Ask::Help},
        {{"quillmesh", "-h", "--bogus"}, Ask::Help},
        {{"quillmesh", "--version", "--help"}, Ask::Version},
        {{"quillmesh", "--bogus", "--help"}, Ask::Refuse},
        {{"quillmesh", "--screenshot=a.png"}, Ask::Refuse},
        {{"quillmesh", "-v"}, Ask::Refuse},
        {{"--help"}, Ask::Run},  // the program's own path is not an option
    };
    for (const auto& c : cases) EXPECT_EQ(entry::read_command_line(c.args).ask, c.ask) << testing::PrintToString(c.args);
    EXPECT_EQ(entry::read_command_line({"quillmesh", "--bogus"}).refusal,
              "quillmesh: unknown option --bogus\nTry 'quillmesh --help'.\n");
}
