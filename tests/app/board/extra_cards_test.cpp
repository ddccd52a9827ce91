// Which sub-agent and conversation cards show, where new ones go and which places are forgotten;
// and the conversation list kept fresh by scans that the test runs by hand.
#include <gtest/gtest.h>

#include <chrono>

#include "app/board/extra_cards.h"
#include "app/conv_cache.h"
#include "support/manual_clock.h"
#include "support/manual_threads.h"
#include "support/temp_home.h"

using app::board::BoardSave;
using app::board::SubCardSave;
using conversations::Conv;
using subagents::SubAgent;
using namespace std::chrono_literals;

namespace {

// Builds a sub-agent with only an id and whether it is running.
SubAgent sub(std::string id, bool running) {
    SubAgent a;
    a.id = std::move(id);
    a.running = running;
    return a;
}

// A conversation with an optional lead id; one whose lead is set is a member of that lead.
Conv conv(std::string id, std::optional<std::string> lead = std::nullopt) {
    Conv c;
    c.id = std::move(id);
    c.lead = std::move(lead);
    return c;
}

// The keys of saved cards in stored order, so whole lists can be compared.
std::vector<std::string> keys(const std::vector<SubCardSave>& cards) {
    std::vector<std::string> k;
    for (const auto& c : cards) k.push_back(c.key);
    return k;
}

// Two tab cards 760 by 480: id 1 at x 0 and id 2 at x 800, so the right edge is 1560.
BoardSave with_cards() {
    BoardSave b;
    b.cards = {{1, 0, 0, 760, 480}, {2, 800, 0, 760, 480}};
    return b;
}

}  // namespace

// In each entry the third value is whether that list was read. Tab 1's three sub-agents go below
// its card in columns at x 0 and 484 (460 wide plus a 24 gap) and rows at y 620 and 984 (620 + 340
// + 24). Tab 7 has no card, so its sub-agent is shown but saved nowhere.
TEST(SubCards, PlacedBelowTheirParentInTwoColumnsAndOnlyWithAParentCard) {
    BoardSave b = with_cards();
    std::vector<SubAgent> one = {sub("a", true), sub("b", false), sub("c", true)};
    std::vector<SubAgent> none_card = {sub("x", true)};
    auto shown = app::board::keep_sub_cards(b, {{1, &one, true}, {7, &none_card, true}});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3].parent, 7u);
    // Tab 7 has no card: its sub-agent is shown but gets no place.
    ASSERT_EQ(keys(b.subs), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(b.subs[0], (SubCardSave{"a", 0, 620, 460, 340}));
    EXPECT_EQ(b.subs[1], (SubCardSave{"b", 484, 620, 460, 340}));
    EXPECT_EQ(b.subs[2], (SubCardSave{"c", 0, 984, 460, 340}));
}

TEST(SubCards, HiddenRunningOnlyAndGoneSubAgents) {
    struct Case {
        const char* name;
        std::vector<std::string> hidden;
        bool running_only;
        std::vector<SubAgent> listed;
        std::vector<std::string> shown, subs_after, hidden_after;
    };
    // Every case starts with places for "a" and "b".
    std::vector<Case> cases = {
        {"hidden stays hidden", {"a"}, false, {sub("a", true), sub("b", true)}, {"b"}, {"a", "b"}, {"a"}},
        {"finished one vanishes but keeps its place",
         {},
         true,
         {sub("a", false), sub("b", true)},
         {"b"},
         {"a", "b"},
         {}},
        {"gone one leaves places and hidden", {"a"}, false, {sub("b", true)}, {"b"}, {"b"}, {}},
        {"a new one is placed after the kept ones",
         {},
         false,
         {sub("c", true), sub("b", true)},
         {"c", "b"},
         {"b", "c"},
         {}},
    };
    // Each case starts from places for "a" and "b". Hidden ids and, with running_only, finished
    // ones are left out of what is shown but keep their places. Only an id missing from a read
    // list loses both its place and its hidden mark.
    for (const Case& c : cases) {
        BoardSave b = with_cards();
        b.subs = {{"a", 0, 620, 460, 340}, {"b", 484, 620, 460, 340}};
        b.hidden = c.hidden;
        b.running_only = c.running_only;
        auto shown = app::board::keep_sub_cards(b, {{1, &c.listed, true}});
        std::vector<std::string> ids;
        for (const auto& s : shown) ids.push_back(s.agent.id);
        EXPECT_EQ(ids, c.shown) << c.name;
        EXPECT_EQ(keys(b.subs), c.subs_after) << c.name;
        EXPECT_EQ(b.hidden, c.hidden_after) << c.name;
    }
}

// A saved place or closed card is forgotten only when every list that could name it was read:
// a sub-agent id does not tell which tab it belongs to.
TEST(SubCards, SavedPlacesAndClosedCardsWaitForEveryListToBeRead) {
    // Pairs a tab id with its listed sub-agents and whether that list was read, to build the
    // TabSubs entries below.
    struct Tab {
        std::uint64_t id;
        std::vector<SubAgent> listed;
        bool read;
    };
    struct Case {
        const char* name;
        std::vector<Tab> tabs;
        std::vector<std::string> shown, subs_after, hidden_after;
    };
    // Every case starts with places for "a" (moved far away) and "b", and "b" closed.
    std::vector<Case> cases = {
        {"the only list not read yet keeps everything", {{1, {}, false}}, {}, {"a", "b"}, {"b"}},
        {"read and empty: both are gone", {{1, {}, true}}, {}, {}, {}},
        {"read and listing both: kept", {{1, {sub("a", false), sub("b", false)}, true}}, {"a"}, {"a", "b"}, {"b"}},
        {"read, one gone", {{1, {sub("a", false)}, true}}, {"a"}, {"a"}, {}},
        {"one read, another not: what the read one lacks may be the other's",
         {{1, {}, true}, {2, {}, false}},
         {},
         {"a", "b"},
         {"b"}},
        {"both read: gone from both", {{1, {}, true}, {2, {}, true}}, {}, {}, {}},
        {"both read, each lists one",
         {{1, {sub("a", true)}, true}, {2, {sub("b", true)}, true}},
         {"a"},
         {"a", "b"},
         {"b"}},
        {"a list not read yet still shows what it holds", {{1, {sub("a", true)}, false}}, {"a"}, {"a", "b"}, {"b"}},
        {"a tab with nothing to read counts as read", {{1, {}, true}, {2, {}, true}, {3, {}, true}}, {}, {}, {}},
    };
    // "a" sits far away at 3000,2000 so the check below can prove a kept place is never moved. "b"
    // starts hidden, so it is never in what is shown.
    for (const Case& c : cases) {
        BoardSave b = with_cards();
        b.subs = {{"a", 3000, 2000, 500, 360}, {"b", 484, 620, 460, 340}};
        b.hidden = {"b"};
        std::vector<app::board::TabSubs> tabs;
        for (const Tab& t : c.tabs) tabs.push_back({t.id, &t.listed, t.read});
        auto shown = app::board::keep_sub_cards(b, tabs);
        std::vector<std::string> ids;
        for (const auto& s : shown) ids.push_back(s.agent.id);
        EXPECT_EQ(ids, c.shown) << c.name;
        EXPECT_EQ(keys(b.subs), c.subs_after) << c.name;
        EXPECT_EQ(b.hidden, c.hidden_after) << c.name;
        if (const SubCardSave* a = app::board::find_key(b.subs, "a")) {
            EXPECT_EQ(*a, (SubCardSave{"a", 3000, 2000, 500, 360})) << c.name;
        }
    }
}

// The saved place fills the first spot below tab 1. Tab 2's list is unread and might name it, so
// it stays, and the new card takes the next spot at x 484.
TEST(SubCards, ANewCardGoesAroundAPlaceKeptForAListNotReadYet) {
    BoardSave b = with_cards();
    b.subs = {{"saved", 0, 620, 460, 340}};  // the first spot below tab 1, its list not read yet
    std::vector<SubAgent> first = {sub("new", true)};
    std::vector<SubAgent> unread;
    app::board::keep_sub_cards(b, {{1, &first, true}, {2, &unread, false}});
    ASSERT_EQ(keys(b.subs), (std::vector<std::string>{"saved", "new"}));
    EXPECT_EQ(b.subs[0], (SubCardSave{"saved", 0, 620, 460, 340}));
    EXPECT_EQ(b.subs[1], (SubCardSave{"new", 484, 620, 460, 340}));
}

// Conversation cards start 160 to the right of the right edge at 1560, so x is 1720. "open" is
// open in a tab and is not shown. The lead is at y 0 and its members sit below it at y 540 (400 +
// 140), the second beside the first at x 2264 (1720 + 520 + 24).
TEST(ConvCards, LeadsArePlacedBeforeTheirMembersWhichGoBelow) {
    BoardSave b = with_cards();  // right edge 1560, so x0 = 1720
    auto shown = app::board::keep_conv_cards(b, {conv("m1", "lead"), conv("open"), conv("lead"), conv("m2", "lead")},
                                             {"open"}, true);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(keys(b.conv_cards), (std::vector<std::string>{"lead", "m1", "m2"}));
    EXPECT_EQ(b.conv_cards[0], (SubCardSave{"lead", 1720, 0, 520, 400}));
    EXPECT_EQ(b.conv_cards[1], (SubCardSave{"m1", 1720, 540, 520, 400}));
    EXPECT_EQ(b.conv_cards[2], (SubCardSave{"m2", 2264, 540, 520, 400}));
}

// "old" is no longer listed and "now-open" is open in a tab, so both lose their places. "kept"
// keeps x 5. The hidden lead gets no card, yet its id stays in hidden_convs.
TEST(ConvCards, HiddenGetNoPlaceAndUnshownLoseTheirs) {
    BoardSave b = with_cards();
    b.conv_cards = {{"old", 0, 0, 520, 400}, {"now-open", 0, 0, 520, 400}, {"kept", 5, 6, 520, 400}};
    b.hidden_convs = {"lead"};
    app::board::keep_conv_cards(b, {conv("kept"), conv("now-open"), conv("lead"), conv("m", "lead")}, {"now-open"},
                                true);
    // The member of a hidden lead that has no place goes to a free spot, not below it.
    ASSERT_EQ(keys(b.conv_cards), (std::vector<std::string>{"kept", "m"}));
    EXPECT_EQ(b.conv_cards[0].x, 5);
    EXPECT_EQ(b.conv_cards[1].x, 1720);
    EXPECT_EQ(b.hidden_convs, (std::vector<std::string>{"lead"}));
}

// Before the project's first scan has come back the list is empty only because it is not known
// yet: every saved place stays. From the first scan on, what it lacks is gone.
TEST(ConvCards, SavedPlacesWaitForTheFirstScan) {
    struct Case {
        const char* name;
        bool scanned;
        std::vector<Conv> convs;
        std::vector<std::string> open_ids;
        std::vector<std::string> shown, cards_after;
    };
    // The scanned flag is the last argument to keep_conv_cards. Until it is true, an empty list
    // and open ids remove nothing; after that, an id that is unlisted or open in a tab loses its
    // card.
    std::vector<Case> cases = {
        {"not scanned yet: nothing is gone", false, {}, {}, {}, {"old", "kept"}},
        {"not scanned yet, one of them now a tab: kept until the scan", false, {}, {"old"}, {}, {"old", "kept"}},
        {"first scan empty: both gone", true, {}, {}, {}, {}},
        {"scanned, one listed", true, {conv("kept")}, {}, {"kept"}, {"kept"}},
        {"scanned, one listed and open in a tab", true, {conv("kept")}, {"kept"}, {}, {}},
        {"scanned, a new one is placed after the kept",
         true,
         {conv("new"), conv("kept"), conv("old")},
         {},
         {"new", "kept", "old"},
         {"old", "kept", "new"}},
    };
    for (const Case& c : cases) {
        BoardSave b = with_cards();
        b.conv_cards = {{"old", 2600, 100, 600, 450}, {"kept", 1720, 0, 520, 400}};
        b.hidden_convs = {"closed"};
        auto shown = app::board::keep_conv_cards(b, c.convs, c.open_ids, c.scanned);
        std::vector<std::string> ids;
        for (const auto& cv : shown) ids.push_back(cv.id);
        EXPECT_EQ(ids, c.shown) << c.name;
        EXPECT_EQ(keys(b.conv_cards), c.cards_after) << c.name;
        EXPECT_EQ(b.hidden_convs, (std::vector<std::string>{"closed"})) << c.name;
        if (const SubCardSave* old = app::board::find_key(b.conv_cards, "old")) {
            EXPECT_EQ(*old, (SubCardSave{"old", 2600, 100, 600, 450})) << c.name;
        }
        if (const SubCardSave* kept = app::board::find_key(b.conv_cards, "kept")) {
            EXPECT_EQ(*kept, (SubCardSave{"kept", 1720, 0, 520, 400})) << c.name;
        }
        // A new card goes around the kept ones.
        if (const SubCardSave* added = app::board::find_key(b.conv_cards, "new")) {
            // The kept card covers y 0 to 400 at x 1720, so the new card goes below it at y 424
            // (400 + 24). "old" at x 2600 is not in its way.
            EXPECT_EQ(*added, (SubCardSave{"new", 1720, 424, 520, 400})) << c.name;
        }
    }
}

TEST(ConvCards, ActiveAndContinuable) {
    struct Case {
        std::uint64_t age_ms;
        std::optional<std::string> worktree;
        std::string id;
        bool active, can_continue;
    };
    const std::uint64_t now = 1'700'000'000'000;
    // A conversation is active while its file is under 90 s old, so 89 999 ms is active and 90 000
    // ms is not. It can be continued only when inactive, with no worktree, and these cases show
    // the ids "-rm" and "a b" are refused.
    for (const Case& c : std::vector<Case>{
             {89'999, {}, "s1", true, false},
             {90'000, {}, "s1", false, true},
             {0, {}, "s1", true, false},
             {500'000, "feature-x", "s1", false, false},
             {500'000, {}, "-rm", false, false},
             {500'000, {}, "a b", false, false},
         }) {
        Conv cv = conv(c.id);
        cv.worktree = c.worktree;
        cv.modified_ms = now - c.age_ms;
        EXPECT_EQ(app::board::conv_active(cv, now), c.active) << c.age_ms;
        EXPECT_EQ(app::board::conv_can_continue(cv, now), c.can_continue) << c.age_ms << c.id;
    }
    // A modified time ahead of now still counts as active.
    Conv future = conv("f");
    future.modified_ms = now + 5'000'000;
    EXPECT_TRUE(app::board::conv_active(future, now));
}

TEST(ShortDuration, Boundaries) {
    // Under a minute shows seconds only, under an hour minutes and seconds, and beyond that hours
    // and minutes, all cut down rather than rounded: 7 384 000 ms is 2h 3m 4s, shown as "2h 3m".
    std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0s"},
        {59'999, "59s"},
        {60'000, "1m 0s"},
        {3'599'999, "59m 59s"},
        {3'600'000, "1h 0m"},
        {7'384'000, "2h 3m"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(app::board::short_duration(ms), text) << ms;
}

TEST(ConvCache, OneScanAtATimeFreshForTenSecondsAndAFailedStartIsNotLeftBusy) {
    testing_support::TempHome home;
    testing_support::ManualClock clock;
    auto cache = std::make_shared<app::ConvCache>();
    testing_support::ManualThreads scans;
    std::string folder = (home.root() / "proj").string();
    // Scans run on ManualThreads, so a scan starts only when run_all is called. refuse makes
    // starting a scan fail.
    auto look = [&] { return app::cached_convs(cache, nullptr, folder, {}, clock, scans.start()); };

    scans.refuse = true;
    look();
    // A scan that could not start must not leave the folder marked busy, or no later look would
    // ever scan.
    EXPECT_FALSE(cache->entries[folder].busy);
    scans.refuse = false;

    look();
    look();
    EXPECT_EQ(scans.jobs.size(), 1u);  // busy: no second scan
    scans.run_all();
    EXPECT_FALSE(cache->entries[folder].busy);
    ASSERT_TRUE(cache->entries[folder].loaded);

    clock.advance(10'000ms);
    // The stored instant is this clock's plus the scan's own short run: still fresh here.
    cache->entries[folder].loaded = clock.now() - 10'000ms;
    look();
    EXPECT_TRUE(scans.jobs.empty());  // exactly 10 s is still fresh
    clock.advance(1ms);
    look();
    EXPECT_EQ(scans.jobs.size(), 1u);
}
