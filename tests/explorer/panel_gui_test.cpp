// The explorer panel drawn in headless frames over a real temporary folder: the tree, the
// header buttons and notice, the finder's keys and rows, the row menu and dragging.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "explorer/explorer.h"
#include "explorer/finder.h"
#include "gui/layout.h"
#include "support/eventually.h"
#include "support/headless_imgui.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"
#include "theme/theme.h"

namespace fs = std::filesystem;
using explorer::ExplorerAction;
using gui::Event;
using gui::PointerButton;
using Kind = explorer::ExplorerAction::Kind;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

struct Panel : ::testing::Test {
    TempHome home;
    ManualClock clock;
    HeadlessImGui imgui{900, 700};
    explorer::Explorer ex;
    fs::path root = home.root() / "proj";
    theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    gui::Rect area{0, 0, 260, 700};
    std::optional<explorer::ShownProject> project = explorer::ShownProject{"proj", root.string()};

    Panel() {
        ex.clock = &clock;
        fs::create_directories(root);
    }

    // Frames until the queue is delivered; the last action any of them returned.
    std::optional<ExplorerAction> frames(int n = 1) {
        std::optional<ExplorerAction> last;
        imgui.frames(n, [&](gui::FrameInput& input) {
            gui::begin_panel("explorer", area, t.panel, 8);
            if (auto a = ex.show(input, area, project, t, nullptr)) last = a;
            gui::end_panel();
        });
        return last;
    }
    std::optional<ExplorerAction> click(float x, float y, PointerButton button = PointerButton::Primary) {
        imgui.push(Event::pointer_moved(x, y));
        imgui.push(Event::pointer_button(button, true, x, y));
        imgui.push(Event::pointer_button(button, false, x, y));
        return frames(3);
    }
    std::optional<ExplorerAction> key(int code) {
        imgui.push(Event::key_event(code, true, {}));
        imgui.push(Event::key_event(code, false, {}));
        return frames(2);
    }
    void type(const std::string& text) {
        imgui.push(Event::text_event(text));
        frames(2);
    }
    // The middle of list row i (22 px tree rows, 36 px finder rows).
    float row_y(int i, float height = 22) const { return ex.list_area.y0 + height * float(i) + height / 2; }
    // Frames until the folders the tree shows are read (they are, on a thread).
    void settle() {
        ASSERT_TRUE(eventually([&] {
            frames();
            return !ex.folders->reading();
        }));
        frames(2);
    }
    std::vector<std::string> names() {
        std::vector<explorer::Row> rows;
        ex.collect(root.string(), 0, rows);
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(std::string(r.depth * 2, ' ') + r.entry.name);
        return out;
    }
    // The finder focused with a query and its index built.
    void search_for(const std::string& text) {
        ex.focus_search = true;
        frames(2);
        type(text);
        ASSERT_TRUE(eventually([&] {
            frames();
            return !ex.search(root.string()).reading;
        }));
    }
};

}  // namespace

TEST_F(Panel, TheTreeListsFoldersFirstAndOpensAndClosesThemByClicks) {
    write_file(root / "b" / "inner.txt", "x");
    write_file(root / "A" / "deep" / "x.rs", "x");
    write_file(root / "z.txt", "x");
    write_file(root / "a.md", "x");
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "b", "a.md", "z.txt"}));

    auto opened = click(40, row_y(1));
    EXPECT_FALSE(opened);
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "b", "  inner.txt", "a.md", "z.txt"}));
    EXPECT_EQ(ex.current, (root / "b").string());

    click(40, row_y(1));
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "b", "a.md", "z.txt"}));

    auto file = click(40, row_y(2));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, (ExplorerAction{Kind::Open, (root / "a.md").string(), {}}));
    EXPECT_EQ(ex.current, (root / "a.md").string());
}

TEST_F(Panel, AnEmptyFolderAndNoProjectSayWhy) {
    settle();
    std::vector<explorer::Row> rows;
    ex.collect(root.string(), 0, rows);
    EXPECT_TRUE(rows.empty());
    project.reset();
    EXPECT_FALSE(frames(2));
}

TEST_F(Panel, CollectStopsBelowDepthTwentyFour) {
    fs::path folder = root;
    for (int d = 0; d <= 26; ++d) {
        folder /= "d" + std::to_string(d);
        fs::create_directories(folder);
        ex.open.insert(folder.string());
    }
    // One level more is read in each frame, as the one above it comes in.
    std::vector<explorer::Row> rows;
    ASSERT_TRUE(eventually([&] {
        frames();
        rows.clear();
        ex.collect(root.string(), 0, rows);
        return rows.size() == 25 && !ex.folders->reading();
    }));
    frames(2);
    rows.clear();
    ex.collect(root.string(), 0, rows);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows.back().depth, 24);
    EXPECT_TRUE(ex.open.count(rows.back().entry.path));  // open, yet nothing below it
}

TEST_F(Panel, CollapseAllLeavesANoticeThatFades) {
    fs::create_directories(root / "one");
    settle();
    click(40, row_y(0));
    ASSERT_EQ(ex.open.size(), 1u);
    // The collapse button is third from the right: 68 px left of the content's right edge.
    click(area.x1 - 8 - 68 + 10, 8 + 4 + 10);
    EXPECT_TRUE(ex.open.empty());
    ASSERT_TRUE(ex.notice);
    EXPECT_EQ(ex.notice->first, "Closed 1 folder");
    clock.advance(1800ms);
    frames();
    EXPECT_FALSE(ex.notice);

    // Disabled with nothing open: no notice.
    click(area.x1 - 8 - 68 + 10, 8 + 4 + 10);
    EXPECT_FALSE(ex.notice);
}

TEST_F(Panel, NoticeTextsAndStrength) {
    EXPECT_EQ(explorer::closed_notice(1), "Closed 1 folder");
    EXPECT_EQ(explorer::closed_notice(3), "Closed 3 folders");
    struct {
        double age;
        float strength;
    } cases[] = {{0, 1}, {1.2, 1}, {1.5, 0.5f}, {1.8, 0}, {5, 0}};
    for (auto c : cases) EXPECT_NEAR(explorer::notice_strength(c.age), c.strength, 1e-5) << c.age;
}

TEST_F(Panel, ReloadReadsFoldersAgainAtOnce) {
    settle();
    EXPECT_TRUE(names().empty());
    write_file(root / "new.txt", "x");
    frames(2);
    EXPECT_TRUE(names().empty());  // the 3 s copy
    click(area.x1 - 8 - 44 + 10, 8 + 4 + 10);
    EXPECT_EQ(ex.notice->first, "Files read again");
    settle();
    EXPECT_EQ(names(), std::vector<std::string>{"new.txt"});
}

TEST_F(Panel, HideAsksToHide) {
    frames();
    auto a = click(area.x1 - 8 - 10, 8 + 4 + 10);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Hide);
}

TEST_F(Panel, TheFinderRanksTypedWordsAndEnterOpensTheSelectedFile) {
    write_file(root / "src" / "main.rs", "x");
    write_file(root / "src" / "lib.rs", "x");
    write_file(root / "domain.txt", "x");
    search_for("main");
    auto found = ex.search(root.string()).hits;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, "src/main.rs");
    EXPECT_EQ(found[1].path, "domain.txt");

    key(GLFW_KEY_DOWN);
    EXPECT_EQ(ex.selected, 1u);
    key(GLFW_KEY_DOWN);
    EXPECT_EQ(ex.selected, 1u);  // stays on the last
    key(GLFW_KEY_UP);
    EXPECT_EQ(ex.selected, 0u);
    key(GLFW_KEY_DOWN);
    type("x");  // "mainx" matches nothing; the selection starts over
    EXPECT_EQ(ex.selected, 0u);
    imgui.push(Event::key_event(GLFW_KEY_BACKSPACE, true, {}));
    imgui.push(Event::key_event(GLFW_KEY_BACKSPACE, false, {}));
    frames(2);
    ASSERT_EQ(ex.query, "main");

    auto opened = key(GLFW_KEY_ENTER);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, (ExplorerAction{Kind::Open, (root / "src" / "main.rs").string(), {}}));
}

TEST_F(Panel, EscapeClearsTheQueryThenLeavesTheField) {
    write_file(root / "a.txt", "x");
    search_for("a");
    ASSERT_TRUE(ex.search_active);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(ex.query, "");
    EXPECT_TRUE(ex.search_active);
    type("b");  // the field's own copy was emptied too
    EXPECT_EQ(ex.query, "b");
    key(GLFW_KEY_ESCAPE);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(ex.query, "");
    EXPECT_FALSE(ex.search_active);
    // Enter while the tree shows does nothing.
    EXPECT_FALSE(key(GLFW_KEY_ENTER));
}

// However fast the clicks come, a file opens once per double-click, in the tree as in the
// finder's results; a click once the double-click time has passed opens it again.
TEST_F(Panel, ADoubleClickOpensAFileOnce) {
    write_file(root / "a.md", "x");
    settle();
    auto opens = [&](int clicks, float y) {
        imgui.push(Event::pointer_moved(40, y));
        for (int i = 0; i < clicks; ++i) {
            imgui.push(Event::pointer_button(PointerButton::Primary, true, 40, y));
            imgui.push(Event::pointer_button(PointerButton::Primary, false, 40, y));
        }
        int n = 0;
        imgui.frames(2 * clicks + 1, [&](gui::FrameInput& input) {
            gui::begin_panel("explorer", area, t.panel, 8);
            if (auto a = ex.show(input, area, project, t, nullptr); a && a->kind == Kind::Open) ++n;
            gui::end_panel();
        });
        frames(30);  // past the double-click time
        return n;
    };
    EXPECT_EQ(opens(2, row_y(0)), 1);
    EXPECT_EQ(opens(1, row_y(0)), 1);
    EXPECT_EQ(opens(3, row_y(0)), 1);
    search_for("a.md");
    EXPECT_EQ(opens(2, row_y(0, 36)), 1);
}

TEST_F(Panel, ClickingAResultOpensIt) {
    write_file(root / "one.txt", "x");
    write_file(root / "two.txt", "x");
    search_for("two");
    auto a = click(60, row_y(0, 36));
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (ExplorerAction{Kind::Open, (root / "two.txt").string(), {}}));
}

// The list is kept for 20 s: a file deleted since it was made is not shown, and one deleted while
// its row shows is said to be missing when chosen, by a click or by Enter, and leaves the list.
TEST_F(Panel, AFileDeletedSinceTheListWasMadeIsNotOfferedNorOpened) {
    for (const char* name : {"a1.txt", "a2.txt", "a3.txt", "a4.txt"}) write_file(root / name, "x");
    search_for("a");
    auto shown = [&] {
        std::vector<std::string> out;
        for (const auto& hit : ex.search(root.string()).hits) out.push_back(hit.path);
        return out;
    };
    ASSERT_EQ(shown(), (std::vector<std::string>{"a1.txt", "a2.txt", "a3.txt", "a4.txt"}));

    // The same list, ranked again for a new query: only what is on disk shows.
    fs::remove(root / "a1.txt");
    type(".");
    EXPECT_EQ(shown(), (std::vector<std::string>{"a2.txt", "a3.txt", "a4.txt"}));

    fs::remove(root / "a2.txt");
    auto a = key(GLFW_KEY_ENTER);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (ExplorerAction{Kind::Missing, (root / "a2.txt").string(), {}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a3.txt", "a4.txt"}));

    fs::remove(root / "a4.txt");
    a = click(60, row_y(1, 36));
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (ExplorerAction{Kind::Missing, (root / "a4.txt").string(), {}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a3.txt"}));
    a = click(60, row_y(0, 36));
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (ExplorerAction{Kind::Open, (root / "a3.txt").string(), {}}));
}

TEST_F(Panel, TheRowMenuOffersFourItemsForFilesAndThreeForFolders) {
    write_file(root / "dir" / "x", "");
    write_file(root / "f.txt", "");
    settle();
    // Menu rows are 30 px high with 1 px between, below a 5 px margin.
    const auto choose = [&](int row_index, float menu_row) -> std::optional<ExplorerAction> {
        click(40, row_y(row_index), PointerButton::Secondary);
        const ImVec2 at = ImGui::GetIO().MousePos;
        return click(at.x + 40, at.y + 5 + 31 * menu_row + 15);
    };
    struct Case {
        int row;
        int item;
        Kind kind;
        const char* name;
    } cases[] = {{1, 0, Kind::Open, "f.txt"},   {1, 1, Kind::InsertPath, "f.txt"}, {1, 2, Kind::CopyPath, "f.txt"},
                 {1, 3, Kind::Reveal, "f.txt"}, {0, 0, Kind::InsertPath, "dir"},   {0, 1, Kind::CopyPath, "dir"},
                 {0, 2, Kind::Reveal, "dir"}};
    for (const Case& c : cases) {
        auto a = choose(c.row, float(c.item));
        ASSERT_TRUE(a) << c.name << " " << c.item;
        EXPECT_EQ(*a, (ExplorerAction{c.kind, (root / c.name).string(), {}})) << c.name << " " << c.item;
    }
}

TEST_F(Panel, EscapeClosesTheRowMenuBeforeAnythingElse) {
    write_file(root / "f.txt", "");
    const auto any_popup = [] { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); };
    // On a tree row, and on a finder result, where Escape would otherwise clear the query.
    for (const bool finder : {false, true}) {
        if (finder) search_for("f");
        settle();
        click(40, finder ? row_y(0, 36) : row_y(0), PointerButton::Secondary);
        ASSERT_TRUE(ex.menu) << finder;
        EXPECT_TRUE(any_popup()) << finder;
        EXPECT_FALSE(key(GLFW_KEY_ESCAPE)) << finder;
        EXPECT_FALSE(ex.menu) << finder;
        EXPECT_FALSE(any_popup()) << finder;
        EXPECT_EQ(ex.query, finder ? "f" : "") << finder;
    }
}

TEST_F(Panel, ARowDraggedOutYieldsDropPathOnceAndInsideNothing) {
    write_file(root / "f.txt", "");
    settle();
    const auto drag_to = [&](float x, float y) {
        std::optional<ExplorerAction> last;
        const float y0 = row_y(0);
        imgui.push(Event::pointer_moved(40, y0));
        imgui.push(Event::pointer_button(PointerButton::Primary, true, 40, y0));
        if (auto a = frames(2)) last = a;
        for (float step : {20.0f, 60.0f}) {
            imgui.push(Event::pointer_moved(40 + step, y0 + step / 4));
            if (auto a = frames()) last = a;
        }
        imgui.push(Event::pointer_moved(x, y));
        if (auto a = frames()) last = a;
        EXPECT_EQ(ex.drag, (root / "f.txt").string());
        imgui.push(Event::pointer_button(PointerButton::Primary, false, x, y));
        if (auto a = frames(3)) last = a;
        EXPECT_FALSE(ex.drag);
        return last;
    };
    auto out = drag_to(600, 300);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (ExplorerAction{Kind::DropPath, (root / "f.txt").string(), {600, 300}}));
    EXPECT_FALSE(drag_to(200, 400));
}

TEST(ExplorerText, FaintNames) {
    EXPECT_TRUE(explorer::faint_name(".env", false));
    EXPECT_TRUE(explorer::faint_name("node_modules", true));
    EXPECT_FALSE(explorer::faint_name("node_modules", false));
    EXPECT_FALSE(explorer::faint_name("src", true));
}
