// Right-to-left lines in display order.
#include "bidi/bidi.h"

#include <gtest/gtest.h>

#include "utf8_text/utf8_text.h"

namespace bidi {
namespace {

TEST(Bidi, DisplayString) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"Plain English 123 😀 (ok)", "Plain English 123 😀 (ok)"},
        {"", ""},
        // Every glyph at its visual place: the painter draws left to right and shapes nothing.
        {"שלום", "םולש"},
        {"שלום עולם", "םלוע םולש"},
        {"hello שלום world", "hello םולש world"},
        {"שלום (1)", "(1) םולש"},
        {"one\nשלום עולם\nthree\n", "one\nםלוע םולש\nthree\n"},
        {"מה [x] קורה", "הרוק [x] המ"},
        {"كيف حالك", "كلاح فيك"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_string(c.text), c.shown) << c.text;
}

TEST(Bidi, DisplayStringKeptLeftToRight) {
    struct Case {
        std::string text, auto_shown, ltr_shown;
    } cases[] = {
        // A line of code with a Hebrew comment or string keeps its code where it was.
        {"// שלום, world", "world ,םולש //", "// םולש, world"},
        {"x = \"שלום עולם\";", "x = \"םלוע םולש\";", "x = \"םלוע םולש\";"},
        {"- שלום (1)", "(1) םולש -", "- (1) םולש"},
        {"שלום עולם", "םלוע םולש", "םלוע םולש"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_string(c.text), c.auto_shown) << c.text;
        EXPECT_EQ(display_string(c.text, false), c.ltr_shown) << c.text;
    }
}

TEST(Bidi, VisualOrderAndLevels) {
    using Order = std::vector<uint32_t>;
    using Levels = std::vector<uint8_t>;
    struct Case {
        std::u32string line;
        std::optional<bool> rtl;
        Order order;
        Levels levels;
    } cases[] = {
        {U"", std::nullopt, {}, {}},
        {U"abc", std::nullopt, {0, 1, 2}, {0, 0, 0}},
        {U"אבג", std::nullopt, {2, 1, 0}, {1, 1, 1}},
        {U"abc", true, {0, 1, 2}, {2, 2, 2}},
        {U"ab אב", false, {0, 1, 2, 4, 3}, {0, 0, 0, 1, 1}},
        {U"אב 12", std::nullopt, {3, 4, 2, 1, 0}, {1, 1, 1, 2, 2}},
        // Line breaks count as spaces so the line stays one paragraph.
        {U"א\nב", std::nullopt, {2, 1, 0}, {1, 1, 1}},
        // No per-line L1: a tab between left-to-right words keeps their level.
        {U"ab\tcd", true, {0, 1, 2, 3, 4}, {2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        VisualOrder v = visual_order(c.line, c.rtl);
        EXPECT_EQ(v.order, c.order) << utf8_text::encode(c.line);
        EXPECT_EQ(v.levels, c.levels) << utf8_text::encode(c.line);
    }
}

}  // namespace
}  // namespace bidi
