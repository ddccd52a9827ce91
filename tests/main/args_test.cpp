/*
 * Tests the entry module's parsing of the screenshot size text and of the command line into an
 * Ask, an optional screenshot path and a refusal message.
 */
#include <gtest/gtest.h>

#include "main/args.h"

TEST(ScreenshotSize, WidthByHeightAtLeastTheSmallestWindow) {
    using Size = std::optional<std::pair<int, int>>;
    // The size must be digits, a lowercase x and digits. A size below the minimum is raised, so
    // 700x300 gives 760x480. Null, empty, missing or extra parts, a sign, an upper-case X and
    // 99999 give none.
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

// The first element is always the program's own path and is never read as an option. --screenshot
// takes the next argument whatever it looks like, and a repeated --screenshot keeps its first
// file. A missing or empty file is refused, as is an unknown spelling, including
// --screenshot=a.png and a capital S. When --help or --version decides, the screenshot stays
// empty, even after a file was read, as in the "--help", "--version" case.
TEST(CommandLine, FirstOptionDecidesAndUnknownOrIncompleteOptionsAreRefused) {
    using Ask = entry::CommandLine::Ask;
    // Each refusal names the problem, then points to --help on a second line.
    const std::string unknown = "quillmesh: unknown option --bogus\nTry 'quillmesh --help'.\n";
    const std::string no_file = "quillmesh: option --screenshot needs a file\nTry 'quillmesh --help'.\n";
    struct Case {
        std::vector<std::string> args;
        Ask ask;
        std::optional<std::string> screenshot = std::nullopt;
        std::string refusal = "";
    } cases[] = {
        {{"quillmesh"}, Ask::Run},
        {{"quillmesh", "--screenshot", "a.png"}, Ask::Run, "a.png"},
        {{"quillmesh", "--screenshot", "a.png", "--screenshot", "b.png"}, Ask::Run, "a.png"},
        {{"quillmesh", "--screenshot", "--help"}, Ask::Run, "--help"},  // a path, however it looks
        {{"quillmesh", "x", "--screenshot", "--screenshot"}, Ask::Run, "--screenshot"},
        {{"--screenshot", "self.png"}, Ask::Run},  // the program's own path is not an option
        {{"quillmesh", "folder", "-"}, Ask::Run},  // not options: ignored as before
        {{"quillmesh", "--help"}, Ask::Help},
        {{"quillmesh", "-h", "--bogus"}, Ask::Help},
        {{"quillmesh", "--version", "--help"}, Ask::Version},
        {{"quillmesh", "--help", "--screenshot"}, Ask::Help},
        {{"quillmesh", "--bogus", "--help"}, Ask::Refuse, std::nullopt, unknown},
        {{"quillmesh", "--screenshot=a.png"}, Ask::Refuse, std::nullopt, "quillmesh: unknown option --screenshot=a.png\nTry 'quillmesh --help'.\n"},
        {{"quillmesh", "--Screenshot", "a.png"}, Ask::Refuse, std::nullopt, "quillmesh: unknown option --Screenshot\nTry 'quillmesh --help'.\n"},
        {{"quillmesh", "--screenshot"}, Ask::Refuse, std::nullopt, no_file},
        {{"quillmesh", "--screenshot", ""}, Ask::Refuse, std::nullopt, no_file},
        {{"quillmesh", "--screenshot", "a.png", "--screenshot"}, Ask::Refuse, std::nullopt, no_file},
        {{"quillmesh", "--screenshot", "--help", "--version"}, Ask::Version},
        {{"--help"}, Ask::Run},
    };
    // Every case checks all three fields, so an accepted line must also leave the refusal empty.
    for (const auto& c : cases) {
        entry::CommandLine line = entry::read_command_line(c.args);
        EXPECT_EQ(line.ask, c.ask) << testing::PrintToString(c.args);
        EXPECT_EQ(line.screenshot, c.screenshot) << testing::PrintToString(c.args);
        EXPECT_EQ(line.refusal, c.refusal) << testing::PrintToString(c.args);
    }
}
