// The state file reader: what it accepts, with what values, and what fails the whole file.
#include <gtest/gtest.h>

#include <functional>

#include "app/board/board_reach.h"
#include "app/save_file.h"

using app::SaveFile;
using app::board::CardSave, app::board::SubCardSave;
using app::board::kBoardReach, app::board::kCardMaxSide, app::board::kPanReach;
using app::board::kCardMinW, app::board::kCardMinH, app::board::kSubMinH, app::board::kConvMinW;

namespace {

// Builds a file with one project holding one tab, then appends raw JSON members to that project
// object after its tabs array. The text passed must therefore start with a comma:
// with_project(R"(,"color":3)") ends in ...}],"color":3}]}.
std::string with_project(const std::string& project_members) {
    return R"({"projects":[{"name":"a","path":"/a","tabs":[)"
           R"({"id":1,"title":"Claude 1","kind":"Claude"}])" +
           project_members + "}]}";
}

// One project whose tabs array holds exactly the given text, so tab() reads back that tab.
std::string with_tab(const std::string& tab) {
    return R"({"projects":[{"name":"a","path":"/a","tabs":[)" + tab + "]}]}";
}

// The board goes in as a project member, so any JSON value can be tried, including null, which
// must fail.
std::string with_board(const std::string& board) { return with_project(R"(,"board":)" + board); }

// One row of the table: an input text and the checks run on what it parses to.
struct Case {
    std::string text;
    std::function<void(const SaveFile&)> check;  // empty: the read must fail
};

// at(0) throws when a file parsed with no project or tab, so a wrong parse fails the case instead
// of reading past the end.
const app::ProjectSave& project(const SaveFile& f) { return f.projects.at(0); }
const app::TabSave& tab(const SaveFile& f) { return f.projects.at(0).tabs.at(0); }

}  // namespace

// The top level may be an object or a positional array ([[], 2] sets active to 2), and a
// 13-element array fails. Tabs also take a positional [id, title, kind]. Duplicate keys fail,
// while unknown keys are skipped. Negative, fractional, exponent and over-64-bit numbers fail, but
// -0 reads as 0. Enum values must match case exactly or be a one-key object whose value is null.
TEST(StateReader, AcceptsAndRejects) {
    const Case cases[] = {
        {"{}",
         [](const SaveFile& f) {
             // An empty object gives the default file, and these two defaults are spelled out.
             EXPECT_EQ(f, SaveFile{});
             EXPECT_EQ(f.next_id, 0u);
             EXPECT_EQ(f.rows, app::RowSize::Medium);
         }},
        {" {} \n", [](const SaveFile& f) { EXPECT_EQ(f, SaveFile{}); }},
        {"{} x", nullptr},
        {"{}{}", nullptr},
        {"[]", [](const SaveFile& f) { EXPECT_EQ(f, SaveFile{}); }},
        {"[[], 2]", [](const SaveFile& f) { EXPECT_EQ(f.active, 2u); }},
        {"[[],0,{},0,false,\"Medium\",false,{},false,\"\",0,[],\"extra\"]", nullptr},
        {"null", nullptr},
        {"\"text\"", nullptr},
        // A tab with only its required keys.
        {with_tab(R"({"id":1,"title":"t","kind":"Claude"})"),
         [](const SaveFile& f) {
             // With only id, title and kind given, rtl and compose default to true, the other
             // flags to false, and every optional field is absent.
             const auto& t = tab(f);
             EXPECT_TRUE(t.rtl);
             EXPECT_TRUE(t.compose);
             EXPECT_FALSE(t.custom_title);
             EXPECT_FALSE(t.transcript);
             EXPECT_FALSE(t.session_id || t.fork_of || t.parent || t.first_prompt || t.role);
         }},
        {with_tab(R"([7,"t","Codex"])"), [](const SaveFile& f) { EXPECT_EQ(tab(f).kind, app::TabKind::Codex); }},
        {with_tab(R"([7,"t"])"), nullptr},
        {with_tab(R"({"id":1,"title":"t"})"), nullptr},
        {with_tab(R"({"id":1,"title":"t","kind":"claude"})"), nullptr},
        {with_tab(R"({"id":1,"title":"t","kind":"Terminal"})"), nullptr},
        {with_tab(R"({"id":1,"title":"t","kind":{"Shell":null}})"),
         [](const SaveFile& f) { EXPECT_EQ(tab(f).kind, app::TabKind::Shell); }},
        {with_tab(R"({"id":1,"title":"t","kind":{"Shell":0}})"), nullptr},
        {with_tab(R"({"id":1,"title":"t","kind":"Claude","session_id":null,"parent":4})"),
         [](const SaveFile& f) { EXPECT_EQ(tab(f).parent, 4u); }},
        {with_tab(R"({"id":1,"title":"t","kind":"Claude","rtl":null})"), nullptr},
        {with_tab(R"({"id":1,"title":"t","kind":"Claude","id":2})"), nullptr},
        {with_tab(R"({"id":-1,"title":"t","kind":"Claude"})"), nullptr},
        {with_tab(R"({"id":1.0,"title":"t","kind":"Claude"})"), nullptr},
        {with_tab(R"({"id":18446744073709551615,"title":"t","kind":"Claude"})"),
         [](const SaveFile& f) { EXPECT_EQ(tab(f).id, UINT64_MAX); }},
        {with_tab(R"({"id":18446744073709551616,"title":"t","kind":"Claude"})"), nullptr},
        // Keys no record knows are skipped with their values, whatever they hold.
        {R"({"window":{"a":1,"a":[{"b":null}]},"projects":[{"name":"a","path":"/a","tabs":[],"x":1}]})",
         [](const SaveFile& f) { EXPECT_EQ(f.projects.size(), 1u); }},
        {R"({"window":1,"window":2})", nullptr},
        {R"({"projects":[],"projects":[]})", nullptr},
        {R"({"projects":[{"name":"a","tabs":[]}]})", nullptr},
        {with_project(R"(,"color":3)"), [](const SaveFile& f) { EXPECT_EQ(project(f).color, 3); }},
        {with_project(R"(,"color":null)"), [](const SaveFile& f) { EXPECT_FALSE(project(f).color); }},
        {with_project(R"(,"color":300)"), nullptr},
        {with_project(R"(,"color":-1)"), nullptr},
        {with_project(R"(,"active_tab":1.5)"), nullptr},
        {R"({"rows":{"Large":null}})", [](const SaveFile& f) { EXPECT_EQ(f.rows, app::RowSize::Large); }},
        {R"({"rows":"large"})", nullptr},
        {R"({"rows":{"Large":null,"Small":null}})", nullptr},
        {R"({"icons":{"/a":"/a/icon.png"}})", [](const SaveFile& f) { EXPECT_EQ(f.icons.at("/a"), "/a/icon.png"); }},
        {R"({"icons":{"/a":1}})", nullptr},
        {R"({"icons":[]})", nullptr},
        {R"({"icloud_hidden":["~/x"]})", [](const SaveFile& f) { EXPECT_EQ(f.icloud_hidden.at(0), "~/x"); }},
        {R"({"icloud_hidden":[1]})", nullptr},
        {R"({"mac_id":null})", nullptr},
        {R"({"next_id":-0})", [](const SaveFile& f) { EXPECT_EQ(f.next_id, 0u); }},
        {R"({"settings_ms":1e3})", nullptr},
        {"{\"mac_id\":\"\xff\"}", nullptr},
        // One bad settings value anywhere fails the file.
        {R"({"settings":{"theme":"doors98"}})", nullptr},
        // Boards.
        {with_project(""), [](const SaveFile& f) { EXPECT_EQ(project(f).board, app::board::BoardSave{}); }},
        {with_board("{}"), [](const SaveFile& f) { EXPECT_EQ(project(f).board, app::board::BoardSave{}); }},
        {with_board("null"), nullptr},
        {with_board(R"({"pan":[1,2],"zoom":1,"order":[3],"hidden":["k"],"show_convs":false})"),
         [](const SaveFile& f) {
             // pan reads as two floats and order as ids. A zoom of 1 is inside the sanitised
             // range, so it is left alone.
             const auto& b = project(f).board;
             EXPECT_EQ(b.pan, (std::array<float, 2>{1, 2}));
             EXPECT_EQ(b.order, std::vector<std::uint64_t>{3});
             EXPECT_FALSE(b.show_convs);
         }},
        {with_board(R"({"pan":[1]})"), nullptr},
        {with_board(R"({"pan":[1,2,3]})"), nullptr},
        {with_board(R"({"zoom":null})"), nullptr},
        {with_board(R"({"cards":[{"id":1,"x":0,"y":0,"w":760,"h":480,"extra":true}]})"),
         [](const SaveFile& f) { EXPECT_EQ(project(f).board.cards.at(0).w, 760.0f); }},
        {with_board(R"({"cards":[{"id":1,"x":0,"y":0,"w":760}]})"), nullptr},
        {with_board(R"({"subs":[{"key":"k","x":0,"y":0,"w":1,"h":1,"x":2}]})"), nullptr},
        {with_board(R"({"conv_cards":[["k",1,2,530,410]]})"),
         [](const SaveFile& f) { EXPECT_EQ(project(f).board.conv_cards.at(0).h, 410.0f); }},
    };
    // Each case gets a fresh error string, which is printed only when an expected success fails.
    for (const auto& c : cases) {
        std::string error;
        auto file = app::read_state(c.text, &error);
        // An empty check marks a case the reader must refuse as a whole.
        if (!c.check) {
            EXPECT_FALSE(file) << "accepted: " << c.text;
            continue;
        }
        // ASSERT ends the test at the first wrongly refused case and prints its text and the
        // reader's error.
        ASSERT_TRUE(file) << c.text << "\n" << error;
        c.check(*file);
    }
}

// Loaded board values are brought into the range the view can draw.
TEST(StateReader, SanitisesBoards) {
    // A board's JSON, with the pan and zoom expected after loading.
    struct Row {
        const char* board;
        std::array<float, 2> pan;
        float zoom;
    } rows[] = {
        {R"({"zoom":0})", {40, 40}, 0.75f},        {R"({"zoom":-3})", {40, 40}, 0.75f},
        {R"({"zoom":1e39})", {40, 40}, 0.75f},  // beyond 32 bits: not finite
        {R"({"zoom":9})", {40, 40}, 1.6f},         {R"({"zoom":0.01})", {40, 40}, 0.2f},
        {R"({"pan":[1e39,-5]})", {40, -5}, 0.75f},
        {R"({"pan":[1e9,-3e38]})", {kPanReach, -kPanReach}, 0.75f},
        {R"({"pan":[-1500000,12345.5]})", {-1500000, 12345.5f}, 0.75f},
    };
    // Zoom that is zero, negative or not finite as a float becomes 0.75, and finite zoom is
    // clamped to [0.2, 1.6]. A non-finite pan coordinate becomes 40, on that coordinate only.
    // Finite ones are clamped to ±kPanReach, and -1500000 is expected to survive unchanged.
    for (const auto& r : rows) {
        auto file = app::read_state(with_board(r.board));
        ASSERT_TRUE(file) << r.board;
        EXPECT_EQ(project(*file).board.pan, r.pan) << r.board;
        EXPECT_EQ(project(*file).board.zoom, r.zoom) << r.board;
    }
    // A card coordinate that is not finite as a float reads as 0.
    auto file = app::read_state(with_board(R"({"cards":[{"id":1,"x":1e39,"y":2,"w":760,"h":480}]})"));
    ASSERT_TRUE(file);
    EXPECT_EQ(project(*file).board.cards.at(0).x, 0.0f);

    // Every kind of card stays within the board's reach, no smaller than a drag makes its kind and no
    // larger than the most: a card of 1e9 × 1e9 asked its terminal for 65,535 × 65,535 cells.
    auto cards = app::read_state(with_board(
        R"({"cards":[{"id":1,"x":-1e9,"y":3e38,"w":1e9,"h":3e38},{"id":2,"x":10,"y":20,"w":5,"h":-7},)"
        R"({"id":3,"x":-1200.5,"y":90000,"w":9999,"h":333.25}],)"
        R"("subs":[{"key":"s","x":2e6,"y":0,"w":1e9,"h":1}],"conv_cards":[{"key":"c","x":0,"y":-2e6,"w":0,"h":1e9}]})"));
    ASSERT_TRUE(cards);
    const app::board::BoardSave& b = project(*cards).board;
    // Card 1 is clamped on both coordinates to ±kBoardReach and on both sides to kCardMaxSide.
    // Card 2's width 5 and height -7 rise to the plain card minimums, and card 3 lies within every
    // limit and is kept as written.
    EXPECT_EQ(b.cards, (std::vector<CardSave>{{1, -kBoardReach, kBoardReach, kCardMaxSide, kCardMaxSide},
                                              {2, 10, 20, kCardMinW, kCardMinH},
                                              {3, -1200.5f, 90000, 9999, 333.25f}}));
    // A sub card's least height is kSubMinH: h 1 rises to it, while x 2e6 falls to kBoardReach.
    EXPECT_EQ(b.subs, (std::vector<SubCardSave>{{"s", kBoardReach, 0, kCardMaxSide, kSubMinH}}));
    // A conversation card's least width is kConvMinW, so w 0 rises to it.
    EXPECT_EQ(b.conv_cards, (std::vector<SubCardSave>{{"c", 0, -kBoardReach, kConvMinW, kCardMaxSide}}));
}
