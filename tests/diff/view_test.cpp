// The changes window's model without drawing: its layout, palettes, clipping, filtering and the
// rules by which loads start and results replace one another.
#include <gtest/gtest.h>

#include "diff/diff_view.h"
#include "utf8_text/utf8_text.h"

namespace diff {
namespace {

// Each case gives the content area, the window expected inside it and the list's width; the checks
// after it hold for every size and tie each part to the window's edges.
TEST(ChangesLayout, SizesAndPlaces) {
    struct Case {
        gui::Rect content;
        gui::Rect window;
        float list_width;
    };
    const Case cases[] = {
        {{0, 0, 1440, 900}, {24, 24, 1416, 876}, 360},     // 0.28 × 1392 is past the 360 cap
        {{0, 0, 1000, 700}, {24, 24, 976, 676}, 266.56f},  // 0.28 × 952
        {{0, 0, 600, 420}, {20, 10, 580, 410}, 220},       // at least 560 × 400, and the list at least 220
    };
    for (const Case& c : cases) {
        const ChangesLayout l = changes_layout(c.content);
        EXPECT_EQ(l.window, c.window);
        EXPECT_FLOAT_EQ(l.list.width(), c.list_width);
        EXPECT_EQ(l.list.x1, l.window.x1);
        // The header is 52 high from the window's top; the bar under it is 40 high and runs from
        // the window's left edge to the list, which sits against the right edge.
        EXPECT_EQ(l.header.y1, l.window.y0 + 52);
        EXPECT_EQ(l.bar, (gui::Rect{l.window.x0, l.header.y1, l.list.x0, l.header.y1 + 40}));
        // The open button is 116 wide and ends 12 short of the list; close is a 28-pixel square
        // set 12 in from the top-right corner.
        EXPECT_EQ(l.open, (gui::Rect{l.list.x0 - 128, l.header.y1 + 8, l.list.x0 - 12, l.header.y1 + 32}));
        EXPECT_EQ(l.close, (gui::Rect{l.window.x1 - 40, l.window.y0 + 12, l.window.x1 - 12, l.window.y0 + 40}));
        EXPECT_EQ(l.refresh.x0, l.window.x1 - 76);
        EXPECT_EQ(l.swatch(0).x0, l.window.x1 - 176 - 11);
        EXPECT_EQ(l.swatch(3).x0, l.window.x1 - 98 - 11);
        EXPECT_EQ(l.file_row(1).y0, l.list.y0 + 10 + 28 + 6 + 38);
    }
}

// Zero counts as one digit, and the largest 32-bit value counts as ten.
TEST(ChangesLayout, DigitsAndColumns) {
    const std::pair<std::uint32_t, std::uint32_t> table[] = {{0, 1},    {9, 1},     {10, 2},          {999, 3},
                                                             {1000, 4}, {11000, 5}, {4294967295u, 10}};
    for (auto [n, d] : table) EXPECT_EQ(digits(n), d) << n;
    // Both d values match the digits of the second argument plus 1,000: 1,003 has four and 11,000
    // has five. The gutter is two number columns of d characters plus 8 each, and 18 more.
    RowColumns small = row_columns(7.5f, 3, 10, 900);
    EXPECT_EQ(small.d, 4u);
    EXPECT_FLOAT_EQ(small.gutter, 2 * (4 * 7.5f + 8) + 18);
    EXPECT_FLOAT_EQ(small.content, 886);  // the pane less 14 is wider than the text
    RowColumns big = row_columns(3, 10000, 200, 300);
    EXPECT_EQ(big.d, 5u);  // 11,000
    EXPECT_FLOAT_EQ(big.cw, 6);
    // Here 200 characters at width 6, plus the gutter and 56, exceed the 300 pane less 14, so
    // content takes that sum; the width of 3 that was passed comes out as 6.
    EXPECT_FLOAT_EQ(big.content, 200 * 6 + big.gutter + 56);
}

TEST(Clip, KeepsTheEndOfWhatDoesNotFit) {
    // One unit per character, so widths read as character counts.
    auto chars = [](std::string_view t) { return float(utf8_text::length(t)); };
    struct Case {
        float width;
        std::string text, clipped;
    };
    // Text that fits, even exactly at 11, comes back whole; otherwise the ellipsis is followed by
    // as many trailing characters as fit, so width 8 keeps seven. At widths 1 and 0 only the
    // ellipsis remains.
    const Case cases[] = {
        {20, "src/main.rs", "src/main.rs"},
        {11, "src/main.rs", "src/main.rs"},
        {8, "src/main.rs", "\u2026main.rs"},
        {4, "ÄÖÜßéè", "\u2026ßéè"},  // whole characters, never half of one
        {1, "abc", "\u2026"},
        {0, "abc", "\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(clip(c.width, c.text, chars), c.clipped) << c.width << " " << c.text;
}

TEST(Palettes, TableAndDerivedBorders) {
    const std::uint32_t borders[] = {0x444442, 0x444b53, 0x474b51, 0xc5c9ce};
    for (std::size_t i = 0; i < kPaletteCount; ++i) EXPECT_EQ(palettes()[i].border(), gui::Color::hex(borders[i]));
    // Indices past the table, 7 and 255, give the palette named Light.
    EXPECT_EQ(palette_at(7).name, "Light");
    EXPECT_EQ(palette_at(255).name, "Light");
    EXPECT_EQ(palette_at(1).name, "Classic green and red");
    EXPECT_TRUE(palette_at(3).light);
    EXPECT_FALSE(palette_at(0).light);
}

// Paths that contain the filter text in any case are kept in their loaded order; an empty filter
// keeps every file, and one that matches nothing gives an empty list.
TEST(Filter, IgnoresCaseAndKeepsOrder) {
    Loaded loaded;
    for (const char* p : {"README.md", "src/Main.rs", "src/main.rs", "tests/x.rs"}) loaded.files.push_back({.path = p, .rows = {}, .old_path = std::nullopt});
    auto paths = [&](std::string_view filter) {
        std::vector<std::string> out;
        for (const FileDiff* f : filtered_files(loaded, filter)) out.push_back(f->path);
        return out;
    };
    EXPECT_EQ(paths("SRC"), (std::vector<std::string>{"src/Main.rs", "src/main.rs"}));
    EXPECT_EQ(paths(""), (std::vector<std::string>{"README.md", "src/Main.rs", "src/main.rs", "tests/x.rs"}));
    EXPECT_TRUE(paths("nothing").empty());
}

// A view whose loads are recorded instead of run.
struct View {
    DiffView v;
    std::vector<std::pair<std::string, Mode>> started;
    Instant t0 = Instant(std::chrono::hours(10));
    View() {
        // Recording only folder and mode leaves the slot and callback unused, so a result arrives
        // only when a test hands one in.
        v.starter = [this](std::string folder, Mode mode, std::shared_ptr<ResultSlot>, std::function<void()>) {
            started.emplace_back(folder, mode);
        };
        v.show_project(nullptr, t0, "site", "/p");
    }
    // Delivers a result as a finished load would: it is put into the slot, then picked up by
    // take_result.
    void arrive(std::string folder, Mode mode, std::uint64_t signature, std::optional<std::string> message = {},
                std::vector<std::string> paths = {}) {
        Loaded l;
        l.signature = signature;
        l.message = std::move(message);
        for (auto& p : paths) l.files.push_back({.path = p, .rows = {}, .old_path = std::nullopt});
        v.slot->put(LoadResult{std::move(folder), mode, std::move(l)});
        v.take_result();
    }
};

TEST(DiffViewLoads, ResultsReplaceOnlyWhenTheyDiffer) {
    View w;
    ASSERT_EQ(w.started.size(), 1u);
    EXPECT_TRUE(w.v.loading);
    // Even a dropped result ends the loading state.
    w.arrive("/other", Mode::Uncommitted, 5);
    EXPECT_FALSE(w.v.loaded);  // another folder's result
    EXPECT_FALSE(w.v.loading);
    w.arrive("/p", Mode::Branch, 5);
    EXPECT_FALSE(w.v.loaded);  // another mode's result
    w.arrive("/p", Mode::Uncommitted, 5, {}, {"a"});
    ASSERT_TRUE(w.v.loaded);
    // An opened gap lives in the shown result; an equal signature keeps it.
    w.v.loaded->files[0].rows.push_back(Line{"opened"});
    w.arrive("/p", Mode::Uncommitted, 5, {}, {"a"});
    EXPECT_EQ(w.v.loaded->files[0].rows.size(), 1u);
    w.arrive("/p", Mode::Uncommitted, 6, {}, {"a"});
    // A changed signature replaces the files, and the opened row is lost.
    EXPECT_TRUE(w.v.loaded->files[0].rows.empty());
    // Failures carry signature 0: the first text stays.
    w.arrive("/p", Mode::Uncommitted, 0, "first");
    w.arrive("/p", Mode::Uncommitted, 0, "second");
    EXPECT_EQ(w.v.loaded->message, "first");
}

TEST(DiffViewLoads, ReloadsEveryFourSecondsAndOneAtATime) {
    View w;
    w.v.reload_if_due(nullptr, w.t0 + std::chrono::seconds(9));
    // No second load starts while the first has not reported, however long past due it is.
    EXPECT_EQ(w.started.size(), 1u);  // still loading
    w.arrive("/p", Mode::Uncommitted, 1);
    // The four seconds count from t0, when the first load started, not from when its result came.
    w.v.reload_if_due(nullptr, w.t0 + std::chrono::milliseconds(3999));
    EXPECT_EQ(w.started.size(), 1u);
    w.v.reload_if_due(nullptr, w.t0 + std::chrono::seconds(4));
    EXPECT_EQ(w.started.size(), 2u);
    EXPECT_EQ(w.v.last_load, w.t0 + std::chrono::seconds(4));
}

TEST(DiffViewLoads, OpeningAgainAndSwitchingMode) {
    View w;
    w.arrive("/p", Mode::Uncommitted, 1, {}, {"a", "b"});
    w.v.selected = "b";
    w.v.filter = "b";
    w.v.open = false;
    // Showing the same folder again reopens the window and keeps the result, selection and filter,
    // but still starts a fresh load.
    w.v.show_project(nullptr, w.t0, "site", "/p");  // the same folder keeps what it had
    EXPECT_TRUE(w.v.open);
    EXPECT_TRUE(w.v.loaded);
    EXPECT_EQ(w.v.selected, "b");
    EXPECT_EQ(w.v.filter, "b");
    EXPECT_EQ(w.started.size(), 2u);
    // Until a branch result names the main branch, the label says main.
    EXPECT_EQ(w.v.branch_label(), "Branch vs main");

    w.v.switch_mode(Mode::Branch, nullptr, w.t0);  // starts at once although a load runs
    EXPECT_FALSE(w.v.loaded);
    EXPECT_FALSE(w.v.selected);
    EXPECT_EQ(w.started.back(), (std::pair<std::string, Mode>{"/p", Mode::Branch}));
    w.arrive("/p", Mode::Uncommitted, 9);  // the earlier load's result is dropped
    EXPECT_FALSE(w.v.loaded);
    Loaded l;
    l.main = "master";
    l.signature = 3;
    w.v.slot->put(LoadResult{"/p", Mode::Branch, l});
    w.v.take_result();
    // The branch result's main branch name replaces main in the label.
    EXPECT_EQ(w.v.branch_label(), "Branch vs master");

    w.v.show_project(nullptr, w.t0, "other", "/q");
    EXPECT_FALSE(w.v.loaded);
    EXPECT_FALSE(w.v.selected);
    EXPECT_TRUE(w.v.filter.empty());
    EXPECT_EQ(w.v.mode, Mode::Branch);  // the mode outlives the project
}

}  // namespace
}  // namespace diff
