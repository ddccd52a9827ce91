// Ranking: each rule's score on its own, then the order the ranking gives a list.
#include <gtest/gtest.h>

#include "palette/match.h"

using palette::Item;
using palette::Match;

TEST(PaletteScore, EachRuleGivesItsScore) {
    struct Case {
        const char* query;
        const char* haystack;  // lower case: label, space, group
        std::optional<int> score;
    } cases[] = {
        {"new", "new terminal agents", 1200},                      // at the start
        {"tab", "fork tab (copy its conversation) agents", 1195},  // word start: 1000 − 5 + 200
        {"tab", "chat view on or off (claude tabs) project", 1172},
        {"erm", "new terminal agents", 995},                    // inside a word: 1000 − 5
        {"grid agent", "grid: every agent at once view", 600},  // every word, not the whole
        {"agent grid", "grid: every agent at once view", 600},  // word order does not matter
        {"grid zzz", "grid: every agent at once view", std::nullopt},
        {"ntrm", "new terminal agents", 268},       // 4 skipped
        {"new", "terminal text bigger view", 124},  // 22 skipped, the last kept
        {"tab", "terminal text bigger view", 204},
        {"tab", "make this pane big / back view", 196},
        {"nwz", "new terminal agents", std::nullopt},         // z never comes
        {"new", "terminal text biggerx view", std::nullopt},  // 23 skipped
        {"nw tr", "new terminal agents", 300 - 3 * 8},        // spaces of the query are skipped
        {"äb", "xäb", 1000 - 1},                              // ä is two bytes, one char
        {"äc", "äbc", 300 - 8},                               // skipped counts characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(palette::score(c.query, c.haystack), c.score) << c.query << " in " << c.haystack;
}

TEST(PaletteRank, BestFirstTiesInListOrderAndBlankKeepsTheList) {
    const std::vector<Item> items = {
        {"Next tab", {}, "Agents"},       // 1195
        {"Tabs: one agent", {}, "View"},  // 1200
        {"Close tab", {}, "Agents"},      // 1194
        {"Tab: shell", {}, "Go to tab"},  // 1200
        {"Quit", {}, "App"},              // dropped
    };
    EXPECT_EQ(palette::rank("  TAB ", items), (std::vector<Match>{{1, 1200}, {3, 1200}, {0, 1195}, {2, 1194}}));
    for (const char* blank : {"", "   ", "\t"})
        EXPECT_EQ(palette::rank(blank, items), (std::vector<Match>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_TRUE(palette::rank("zzz", items).empty());
    // Upper-case letters beyond ASCII are lowered too.
    EXPECT_EQ(palette::rank("Éc", {{"école", {}, "X"}}), (std::vector<Match>{{0, 1200}}));
}
