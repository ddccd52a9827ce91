// Links, files and folders handed to an opener that fails: the window tells it by itself, with
// nobody at the keyboard or mouse, and names what was to be opened. An opener that works, or
// that still runs when its watch ends (a browser that stays), says nothing and is reaped.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "agents/fake_tools.h"
#include "app/settings_agents.h"
#include "app/settings_widgets.h"
#include "support/eventually.h"
#include "support/idle_loop.h"
#include "support/unrunnable.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::eventually;
using testing_support::exists;
using testing_support::read_file;
using testing_support::write_file;

namespace {

struct Openers : ::testing::Test {
    agents_test::ShellVar bash{"/bin/bash"};  // the tools' version check runs in a login shell
    testing_support::AppFrames f{false, 1440, 900, services(), true};
    testing_support::IdleLoop loop{f};

    // The version check finds neither tool, as on a new user's machine; the registry is not there.
    static app::Services services() {
        app::Services s = testing_support::TestApp().services();
        s.agent_tools = agents::Config{};
        s.agent_tools->registry = "file:///nonexistent/registry";
        return s;
    }
    void SetUp() override {
        f.q->settings.claude_cmd = "/nonexistent/claude";
        f.q->settings.codex_cmd = "/nonexistent/codex";
        f.q->settings.open_with = "default";
        f.frames(1);
    }

    // A fake xdg-open in a folder of its own, given by its path: it notes its pid in "pid" there,
    // then runs `body`.
    std::string opener(const std::string& folder, const std::string& body) {
        const fs::path dir = f.home.root() / folder;
        const fs::path path =
            write_file(dir / "xdg-open", "#!/bin/sh\necho $$ > '" + (dir / "pid").string() + "'\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    pid_t pid_of(const std::string& folder) {
        const fs::path file = f.home.root() / folder / "pid";
        EXPECT_TRUE(eventually([&] { return fs::exists(file) && read_file(file).ends_with("\n"); }));
        return pid_t(std::stol(read_file(file)));
    }
    // Waits in the opener until the test lets it end (go), then exits with `code`; it ends anyway
    // when the test's folder goes.
    std::string held(const std::string& folder, int code) {
        const fs::path dir = f.home.root() / folder;
        return "while [ -d '" + dir.string() + "' ] && [ ! -e '" + (dir / "go").string() +
               "' ]; do sleep 0.01; done\nexit " + std::to_string(code) + "\n";
    }
    void go(const std::string& folder) { write_file(f.home.root() / folder / "go", ""); }

    // A link clicked in a terminal.
    void open(links::Link link) {
        app::Actions actions{app::Action::OpenLink{std::move(link)}};
        f.q->run_actions(actions);
    }
    // A click on the control placed under `row`.
    bool click(std::string_view row, std::string_view kind) {
        for (const app::PlacedControl& c : app::placed_controls())
            if (c.row == row && c.kind == kind) {
                f.click((c.rect.x0 + c.rect.x1) / 2, (c.rect.y0 + c.rect.y1) / 2);
                return true;
            }
        return false;
    }
    // Whether the last frame drew the floating notice, not only set it (nothing else of these
    // frames draws over every window).
    bool notice_drawn() const {
        const ImDrawData* d = f.imgui.draw_data();
        for (int i = 0; d && i < d->CmdListsCount; ++i)
            if (const ImDrawList* list = d->CmdLists[i];
                list->_OwnerName && std::string_view(list->_OwnerName) == "##Foreground" && list->VtxBuffer.Size > 0)
                return true;
        return false;
    }
    static bool placed(std::string_view row, std::string_view kind) {
        for (const app::PlacedControl& c : app::placed_controls())
            if (c.row == row && c.kind == kind) return true;
        return false;
    }
};

// As the fault was found: Codex is not installed, "How to install" hands its page to xdg-open,
// which finds no browser and exits with 3 after the click's frames are over.
TEST_F(Openers, AnInstallPageNoProgramOpensIsNamedWithoutInput) {
    f.q->action_services.opener = opener("no-browser", held("no-browser", 3));
    f.q->settings_page = app::SettingsPage::Agents;
    f.q->settings_open = true;
    f.app.cc.repaint->request();  // the frame that opening the settings brings
    // The version check runs on a thread; the clock waits for it, as it would hardly move meanwhile.
    ASSERT_TRUE(loop.drew([&] { return f.q->agents.busy(); }));
    ASSERT_TRUE(eventually([&] { return !f.q->agents.busy(); }));
    ASSERT_TRUE(loop.drew([&] { return placed("Codex", "button"); }));
    ASSERT_TRUE(click("Codex", "button"));
    pid_of("no-browser");
    // The window goes idle: the opener still runs, nothing is due but the next version check.
    ASSERT_FALSE(loop.drew([&] { return f.q->notice.has_value(); }, 1s));
    go("no-browser");
    // Its end alone asks for the frame that draws the notice.
    ASSERT_TRUE(eventually([&] { return f.app.cc.repaint->next_frame() != gui::Repaint::Clock::time_point::max(); }));
    const std::string told =
        "Nothing could open " + app::install_page(1) + " (xdg-open found no program for it). Open it yourself.";
    EXPECT_TRUE(loop.drew([&] { return f.q->drawn_facts().notice == told && notice_drawn(); }, 1s))
        << (f.q->notice ? f.q->notice->text : "no notice");
}

// The desktop has no opener at all, or one on the PATH that is there and can't be run (without its
// execute bit, a broken link, a script whose interpreter is missing): a file link in a terminal
// says so at once, in words that tell the two apart.
TEST_F(Openers, AnOpenerThatCannotStartIsTold) {
    const fs::path notes = write_file(f.home.root() / "site" / "notes.md", "# notes\n");
    const fs::path bin = f.home.root() / "bin";
    const std::string path = getenv("PATH");
    for (testing_support::Unrunnable way : testing_support::kUnrunnable) {
        SCOPED_TRACE(testing_support::name_of(way));
        const std::string why = testing_support::put_unrunnable(bin, "xdg-open", way);
        f.q->action_services.opener = "xdg-open";
        setenv("PATH", bin.c_str(), 1);  // only this folder: another xdg-open would be run instead
        open(links::File{notes, 3, std::nullopt});
        setenv("PATH", path.c_str(), 1);
        // An env that finds no interpreter ends a moment later: its end asks for the frame.
        ASSERT_TRUE(
            eventually([&] { return f.app.cc.repaint->next_frame() != gui::Repaint::Clock::time_point::max(); }));
        const std::string told = why.empty() ? "xdg-open isn't installed" : "xdg-open can't be run: " + why;
        EXPECT_TRUE(loop.drew([&] {
            return f.q->drawn_facts().notice ==
                   "Nothing could open " + notes.string() + ":3 (" + told + "). Open it yourself.";
        })) << (f.q->notice ? f.q->notice->text : "no notice");
        f.q->notice.reset();
    }
}

// One opener hands the address on and exits 0; another still runs when its watch ends and its
// program fails only later (a browser closed by the user): neither is told, and both are reaped.
// A third that fails at once is then told alone: the reaper told the first two before it, so
// their notices would have come first.
TEST_F(Openers, AnOpenerThatWorksOrStaysSaysNothingAndIsReaped) {
    f.q->action_services.opener = opener("works", "exit 0\n");
    open(links::Url{"https://example.com/works"});
    const pid_t works = pid_of("works");

    f.q->action_services.opener_watch = 50ms;
    f.q->action_services.opener = opener("stays", held("stays", 4));
    open(links::Url{"https://example.com/stays"});
    const pid_t stays = pid_of("stays");
    std::this_thread::sleep_for(100ms);  // past its watch
    go("stays");
    EXPECT_TRUE(eventually([&] { return !exists(works) && !exists(stays); })) << "an opener left a zombie";

    f.q->action_services.opener_watch = platform::kOpenerWatch;
    f.q->action_services.opener = opener("fails", "exit 3\n");
    open(links::Url{"https://example.com/fails"});
    std::vector<std::string> seen;
    // The loop runs only the frames asked for: the version check, due again meanwhile, may end
    // before the reaper tells the opener's end, so it is looked at again until then.
    ASSERT_TRUE(eventually([&] {
        return loop.drew(
            [&] {
                const auto notice = f.q->drawn_facts().notice;
                if (notice && (seen.empty() || seen.back() != *notice)) seen.push_back(*notice);
                return notice && notice->find("/fails") != std::string::npos;
            },
            1s);
    }));
    EXPECT_EQ(seen, std::vector<std::string>{"Nothing could open https://example.com/fails (xdg-open found no program "
                                             "for it). Open it yourself."});
}

// On a busy desktop xdg-open takes longer than the watch to find that no program opens the
// address, or that nothing is there: said all the same, whenever it comes.
TEST_F(Openers, XdgOpenFindingNothingPastItsWatchIsStillTold) {
    f.q->action_services.opener_watch = 50ms;
    const fs::path gone = f.home.root() / "site" / "gone.md";
    struct Case {
        const char* folder;
        int code;
        links::Link link;
        std::string told;
    } cases[] = {
        {"slow-no-browser", 3, links::Url{"https://example.com/slow"},
         "Nothing could open https://example.com/slow (xdg-open found no program for it). Open it yourself."},
        {"slow-nothing-there", 2, links::File{gone, std::nullopt, std::nullopt},
         "Nothing could open " + gone.string() + " (xdg-open found nothing there). Open it yourself."},
    };
    for (const auto& c : cases) {
        f.q->action_services.opener = opener(c.folder, held(c.folder, c.code));
        open(c.link);
        pid_of(c.folder);
        std::this_thread::sleep_for(100ms);  // past its watch
        ASSERT_FALSE(loop.drew([&] { return f.q->notice.has_value(); }, 1s)) << c.folder;
        go(c.folder);
        // Its end alone asks for the frames that draw the notice. The loop runs only the frames
        // asked for; it is looked at again until the reaper has had the time to tell the end
        // (another thread's frame may come first).
        EXPECT_TRUE(eventually([&] { return loop.drew([&] { return f.q->drawn_facts().notice == c.told; }, 1s); }))
            << c.folder << ": " << (f.q->notice ? f.q->notice->text : "no notice");
        f.q->notice.reset();
    }
}

}  // namespace

// As it was met: a file clicked in the explorer, with an xdg-open first on the PATH whose
// interpreter is missing and a runnable one after it (which must not be run in its place); nobody
// touches the mouse afterwards.
TEST_F(Openers, AFileClickedInTheExplorerWithABrokenOpenerFirstOnThePathIsTold) {
    f.q->hide_sidebar = true;
    f.q->show_explorer = true;
    const fs::path folder = f.project_with({app::TabKind::Shell}).path;
    const fs::path notes = write_file(folder / "notes.md", "# notes\n");
    ASSERT_TRUE(eventually([&] {
        f.frames();
        return !f.q->explorer.folders->reading() && f.q->explorer.list_area.y1 > f.q->explorer.list_area.y0;
    }));
    f.frames(2);
    const std::string why =
        testing_support::put_unrunnable(f.home.root() / "bin", "xdg-open", testing_support::Unrunnable::BadInterpreter);
    f.q->action_services.opener = "xdg-open";
    const std::string path = getenv("PATH");
    setenv("PATH", ((f.home.root() / "bin").string() + ":" + path).c_str(), 1);
    const float x = 40, y = f.q->explorer.list_area.y0 + 11;
    f.imgui.push(gui::Event::pointer_moved(x, y));
    f.imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, x, y));
    f.imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, x, y));
    f.frames(1);
    const bool told = loop.drew([&] {
        return f.q->drawn_facts().notice ==
               "Nothing could open " + notes.string() + " (xdg-open can't be run: " + why + "). Open it yourself.";
    });
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(told) << (f.q->notice ? f.q->notice->text : "no notice");
}
