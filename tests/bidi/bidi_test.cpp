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

TEST(Bidi, UnflipLetterRuns) {
    EXPECT_EQ(unflip_letter_runs(U"םולש (1)"), U"שלום (1)");
    EXPECT_EQ(unflip_letter_runs(U"abc בא 12 דג"), U"abc אב 12 גד");
}

}  // namespace
}  // namespace bidi
