// The Markdown line classifier and inline runs, including hostile input.
#include "rich_text/markdown.h"

#include <gtest/gtest.h>

namespace app::board {
namespace {

using K = MarkdownLine::Kind;
using R = MarkdownRun;

// Builds an expected Text line; each run below is written as {text, bold, code}, as the bold and
// code cases show.
MarkdownLine text(std::vector<R> runs) { return {K::Text, std::move(runs)}; }
// A Heading line; the cases show its runs start bold, and a ** inside the heading turns bold off.
MarkdownLine heading(std::vector<R> runs) { return {K::Heading, std::move(runs)}; }
// A code line always holds exactly one run, marked code and not bold, even when its text is empty
// as in the unclosed fence case.
MarkdownLine code(std::string t) { return {K::Code, {{std::move(t), false, true}}}; }
// A line of only spaces and tabs becomes this gap, which carries no runs.
const MarkdownLine gap{K::Gap, {}};

// Covers bold and code toggles, heading and bullet prefixes, fences, gaps, line endings and
// invalid UTF-8.
TEST(Markdown, LinesAndRuns) {
    // Each case compares the whole list of lines, so an extra or missing line fails it.
    struct Case {
        const char* name;
        std::string in;
        std::vector<MarkdownLine> out;
    } cases[] = {
        {"bold pair", "a **word** b", {text({{"a ", false, false}, {"word", true, false}, {" b", false, false}})}},
        {"single stars stay", "a *word* b", {text({{"a *word* b", false, false}})}},
        {"inline code",
         "run `make` now",
         {text({{"run ", false, false}, {"make", false, true}, {" now", false, false}})}},
        {"hash and letter", "#tag", {text({{"#tag", false, false}})}},
        {"four hashes", "#### four", {text({{"#### four", false, false}})}},
        {"indented heading", "  # not", {text({{"  # not", false, false}})}},
        {"headings",
         "# one\n## two\n### three",
         {heading({{"one", true, false}}), heading({{"two", true, false}}), heading({{"three", true, false}})}},
        {"heading toggles bold off", "## a **b**", {heading({{"a ", true, false}, {"b", false, false}})}},
        {"bullets drop indentation",
         "   - item\n* star",
         {text({{"•  item", false, false}}), text({{"•  star", false, false}})}},
        {"unclosed fence",
         "x\n```\ncode\n\n  more",
         {text({{"x", false, false}}), code("code"), code(""), code("  more")}},
        {"closed fence", "```cpp\nint a;\n```\nafter", {code("int a;"), text({{"after", false, false}})}},
        {"unclosed bold ends with the line",
         "a **b\nc",
         {text({{"a ", false, false}, {"b", true, false}}), text({{"c", false, false}})}},
        {"code inside bold", "**a `c` d**", {text({{"a ", true, false}, {"c", true, true}, {" d", true, false}})}},
        {"stars inside code", "`**x**`", {text({{"**x**", false, true}})}},
        {"white space line is a gap", "a\n \t \nb", {text({{"a", false, false}}), gap, text({{"b", false, false}})}},
        {"carriage returns and trailing line",
         "a\r\nb\r\n",
         {text({{"a", false, false}}), text({{"b", false, false}})}},
        {"only markers", "****", {text({})}},
        {"empty text", "", {}},
        {"unclosed backtick", "a `b", {text({{"a ", false, false}, {"b", false, true}})}},
        {"invalid bytes", "a\xff", {text({{"a\xef\xbf\xbd", false, false}})}},
    };
    // The case name goes into the failure message so the failing row can be found in the table.
    for (const Case& c : cases) EXPECT_EQ(parse_markdown(c.in), c.out) << c.name;
}

TEST(Markdown, HostileInputStaysLinear) {
    // Deep "nesting" of markers, a huge line, control characters: all plain scans, no recursion.
    std::string stars(200000, '*');
    // 200,000 stars are 100,000 bold toggles, an even count, so "x" ends up plain and the toggles
    // leave no empty runs behind.
    auto lines = parse_markdown(stars + "x");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].runs, (std::vector<R>{{"x", false, false}}));

    // 100,001 backticks are an odd number of code toggles, so "y" comes out as code, like the
    // unclosed backtick case.
    std::string ticks(100001, '`');
    lines = parse_markdown("a" + ticks + "y");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].runs, (std::vector<R>{{"a", false, false}, {"y", false, true}}));

    // A 4 MiB line with no markers stays one run of the same length.
    std::string huge(4 << 20, 'a');
    lines = parse_markdown(huge);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].text.size(), huge.size());

    std::string fences;
    // 50,000 fence lines open and close empty code blocks in turn; the even count leaves the fence
    // closed, so only "end" yields a line.
    for (int i = 0; i < 50000; ++i) fences += "```\n";
    EXPECT_TRUE(parse_markdown(fences + "end").size() == 1u);

    // The explicit length keeps the NUL bytes, where a plain C string would stop after "a";
    // control bytes pass through the parser as they are.
    lines = parse_markdown(std::string("a\0b\x1b[31m", 9));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].text, std::string("a\0b\x1b[31m", 9));  // dropped when drawn
}

}  // namespace
}  // namespace app::board
