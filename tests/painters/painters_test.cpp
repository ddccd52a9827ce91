/*
 * Checks elide and elide_middle, which shorten text to at most n UTF-8 characters, counting code
 * points rather than bytes, with the ellipsis counted among the n.
 */
#include <gtest/gtest.h>

#include "painters/elide_middle.h"
#include "painters/painters.h"

// At n = 26, 27 letters keep 25 plus the ellipsis; 26 two-byte characters at n = 25 keep 24, which
// is 48 bytes. An n of 0 or 1 leaves only the ellipsis, yet empty text stays empty.
TEST(Elide, CountsCharactersNotBytes) {
    const std::string hebrew26 =
        "\u05d0\u05d1\u05d2\u05d3\u05d4\u05d5\u05d6\u05d7\u05d8\u05d9\u05db\u05dc\u05de"
        "\u05e0\u05e1\u05e2\u05e4\u05e6\u05e7\u05e8\u05e9\u05ea\u05d0\u05d1\u05d2\u05d3";
    ASSERT_EQ(hebrew26.size(), 52u);
    const std::string title26 = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        std::string text;
        std::size_t n;
        std::string out;
    } cases[] = {
        {title26, 26, title26},
        {title26 + "!", 26, "abcdefghijklmnopqrstuvwxy\u2026"},
        {hebrew26, 26, hebrew26},
        {hebrew26, 25, hebrew26.substr(0, 48) + "\u2026"},
        {"\u05e9\u05dc\u05d5\u05dd", 3, "\u05e9\u05dc\u2026"},
        {"abc", 0, "\u2026"},
        {"abc", 1, "\u2026"},
        {"", 0, ""},
        {"a", 1, "a"},
        {"ab", 2, "ab"},
        {"e\u0301tude", 5, "e\u0301tu\u2026"},  // a combining mark is a character of its own
    };
    for (const Case& c : cases) EXPECT_EQ(app::elide(c.text, c.n), c.out) << c.text << " / " << c.n;
}

// In these cases the end gets half of the n − 1 kept characters, rounded down, and the start the
// rest: n = 6 keeps "Cla" and " 1", n = 7 keeps "Cla" and " 12", n = 2 only "a".
TEST(ElideMiddle, KeepsTheEndSoNamesStayApart) {
    struct Case {
        std::string text;
        std::size_t n;
        std::string out;
    } cases[] = {
        {"Claude 1", 8, "Claude 1"},
        {"Claude 1", 6, "Cla\u2026 1"},
        {"Claude 2", 6, "Cla\u2026 2"},
        {"Claude 12", 7, "Cla\u2026 12"},
        {"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", 5, "\u05e9\u05dc\u2026\u05dc\u05dd"},  // characters, not bytes
        {"abc", 2, "a\u2026"},
        {"abc", 1, "\u2026"},
        {"abc", 0, "\u2026"},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::elide_middle(c.text, c.n), c.out) << c.text << " / " << c.n;
}
