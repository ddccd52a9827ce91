// Results that arrive from a thread, a child process, a dialog or a timer reach a window nobody
// touches: the loop waits as the real one does, with no input at all, and must wake and draw them.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <functional>

#include "agents/fake_tools.h"
#include "app/settings_widgets.h"
#include "cloud_sync/record_file.h"
#include "explorer/explorer.h"
#include "limits/limits.h"
#include "platform/secret_store.h"
#include "support/fake_agents.h"
#include "support/idle_loop.h"
#include "support/run_command.h"
#include "support/eventually.h"
#include "term/clock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::write_file;

namespace {

// The window with a state file and processes, its repaint on the manual clock.
struct Wakeups : ::testing::Test {
    testing_support::AppFrames f;
    testing_support::IdleLoop loop{f};

    explicit Wakeups(std::optional<app::Services> services = std::nullopt)
        : f(false, 1440, 900, std::move(services), true) {
        // Terminals time their output by the wall clock: the manual one starts from it.
        f.app.clock.ms = term::now_ms();
        f.q->settings.claude_cmd = testing_support::fake_agent("claude").string();
    }
    void SetUp() override { f.frames(1); }  // the welcome screen is up

    // A file chooser that prints `answer` and exits with `code`, as zenity does.
    std::string chooser(const std::string& answer, int code = 0) {
        const fs::path path = write_file(f.home.root() / "chooser",
                                         "#!/bin/sh\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(code) + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    // A project added as a click would add it, with the frame that click brings.
    void add(const fs::path& folder) {
        f.q->add_project(folder.string());
        f.app.cc.repaint->request();
    }

    // A click in the typed-path dialog, on the control placed under `row`.
    void click(std::string_view row, std::string_view kind) {
        for (const app::PlacedControl& c : app::placed_controls())
            if (c.row == row && c.kind == kind) {
                const float x = (c.rect.x0 + c.rect.x1) / 2, y = (c.rect.y0 + c.rect.y1) / 2;
                f.click(x, y);
                loop.settle();
                return;
            }
        ADD_FAILURE() << "no " << kind << " in row " << row;
    }
    // Types into the empty field, then uses it.
    void type_path(std::string_view row, const std::string& text) {
        click(row, "field");
        f.imgui.push(gui::Event::text_event(text));
        f.frames(2);
        click(row, "button");
    }
    // Types into whatever holds the keyboard and presses Enter, with no click.
    void type_and_enter(const std::string& text) {
        f.imgui.push(gui::Event::text_event(text));
        f.frames(2);
        f.key(GLFW_KEY_ENTER, {});
        loop.settle();
    }
};

TEST_F(Wakeups, AFolderFromTheChooserIsDrawnAsAProject) {
    const fs::path folder = f.home.root() / "site";
    fs::create_directories(folder);
    f.q->action_services.folder_chooser = chooser(folder.string());
    f.q->open_project_dialog();
    ASSERT_TRUE(loop.drew([&] { return f.q->drawn_facts().projects == std::vector<std::string>{"site"}; }));
    EXPECT_EQ(f.q->projects[0].path, folder.string());
}

// Without a chooser the dialog still comes up, by itself, and takes a typed folder; a wrong one
// is typed again without the mouse.
TEST_F(Wakeups, WithoutAChooserTheProjectFolderIsTyped) {
    const std::string missing = (f.home.root() / "no-zenity").string();
    f.q->action_services.folder_chooser = missing;
    f.q->open_project_dialog();
    ASSERT_TRUE(loop.draws([&] { return f.q->typed_pick.has_value(); }));
    EXPECT_EQ(f.q->typed_pick->title, "Open a project folder");
    EXPECT_EQ(f.q->typed_pick->typed.message,
              "The folder chooser (" + missing + ") isn't installed. Type the folder's path instead.");

    type_path("Folder path", "~/nowhere");
    ASSERT_TRUE(f.q->typed_pick);
    EXPECT_EQ(f.q->typed_pick->typed.message, "There is no folder at " + (f.home.home() / "nowhere").string() + ".");
    EXPECT_TRUE(f.q->projects.empty());

    // The field keeps the keys after a wrong path, given by the button or by Enter, with its text
    // selected: what is typed next replaces it.
    type_and_enter("/also/nowhere");
    EXPECT_EQ(f.q->typed_pick->typed.message, "There is no folder at /also/nowhere.");
    const fs::path folder = f.home.home() / "site";
    fs::create_directories(folder);
    type_and_enter("~/site");
    EXPECT_FALSE(f.q->typed_pick);
    ASSERT_EQ(f.q->projects.size(), 1u);
    EXPECT_EQ(f.q->projects[0].path, folder.string());
}

// A path typed by hand takes the keys as it appears, on the Sync page as in the dialog that opens
// a project: what is typed once it is shown lands in it, with no click, after the text it starts
// with.
TEST_F(Wakeups, ATypedPathTakesTheKeysAsItAppears) {
    f.q->action_services.folder_chooser = (f.home.root() / "no-zenity").string();
    f.q->settings.sync_folder = "~/";
    struct Case {
        const char* where;
        std::function<void()> open;              // as the person opens it
        std::function<app::TypedPath*()> field;  // once it is there
        std::string after;                       // its text once "site" is typed
    } cases[] = {
        {"the Sync page",
         [&] {
             f.q->settings_page = app::SettingsPage::Sync;
             f.q->settings_open = true;
             f.app.cc.repaint->request();
             loop.settle();
             click("Folder", "button");
         },
         [&] { return f.q->typed_sync_folder ? &*f.q->typed_sync_folder : nullptr; }, "~/site"},
        {"the dialog that opens a project", [&] { f.q->open_project_dialog(); },
         [&] { return f.q->typed_pick ? &f.q->typed_pick->typed : nullptr; }, "site"},
    };
    for (const auto& c : cases) {
        c.open();
        // The chooser fails on a thread: the frames a click settles with may already have drawn its field.
        ASSERT_TRUE(c.field() || loop.draws([&] { return c.field() != nullptr; })) << c.where;
        loop.settle();  // the frames it asks for by itself
        f.imgui.push(gui::Event::text_event("site"));
        f.frames(1);
        EXPECT_EQ(c.field()->text, c.after) << c.where;
        f.q->settings_open = false;
        f.q->typed_sync_folder.reset();
        f.q->typed_pick.reset();
        f.app.cc.repaint->request();
        loop.settle();
    }
}

// The icon picker's chooser fails: the file is typed, a folder is not taken for it.
TEST_F(Wakeups, AnIconIsTypedWhenItsChooserFails) {
    const fs::path folder = f.home.root() / "site";
    fs::create_directories(folder);
    add(folder);
    const std::string broken = chooser("", 5);
    f.q->action_services.folder_chooser = broken;
    f.q->pick_icon(0);
    ASSERT_TRUE(loop.draws([&] { return f.q->typed_pick.has_value(); }));
    EXPECT_EQ(f.q->typed_pick->title, "Pick an icon for site");
    EXPECT_EQ(f.q->typed_pick->typed.message, "The file chooser (" + broken + ") failed. Type the file's path instead.");
    EXPECT_EQ(f.q->typed_pick->typed.text, folder.string() + "/");

    click("File path", "button");
    EXPECT_EQ(f.q->typed_pick->typed.message, "There is no file at " + folder.string() + "/.");
    const fs::path icon = write_file(folder / "logo.png", "not really a picture");
    type_and_enter(icon.string());
    EXPECT_FALSE(f.q->typed_pick);
    EXPECT_EQ(f.q->icons[folder.string()], icon.string());
}

// A keyring that answers only when the test lets it, as one waiting for its unlock prompt.
class GatedKeyring final : public platform::SecretStore {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::optional<std::string> read(const std::string&, const std::string&) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
        return std::nullopt;
    }
    std::optional<std::string> write(const std::string&, const std::string&, const std::string&,
                                     const std::string&) override {
        return "not here";
    }
    platform::Removal remove(const std::string&, const std::string&) override { return {"not here"}; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The phone pressed once with no key anywhere, and nothing else: a keyring slow to answer is
// said to be waited for after a moment, and once it has answered the key page shows by itself.
TEST_F(Wakeups, APhonePressWithNoKeyShowsTheKeyPage) {
    unsetenv("OPENAI_API_KEY");
    auto keyring = std::make_shared<GatedKeyring>();
    f.q->action_services.secrets = keyring;
    app::Actions pressed{app::Action::StartCall{1}};  // the frame of the click carries it out
    f.q->run_actions(pressed);
    const std::string waiting =
        "Quillmesh is waiting for your keyring to give it the OpenAI key. If it asks to be unlocked, unlock it: the "
        "call then starts, or the Voice call page opens if no key is stored.";
    EXPECT_TRUE(loop.drew([&] { return f.q->drawn_facts().notice == waiting; }, 2s))
        << loop.frames << " frames, " << loop.wakes << " wake-ups";
    EXPECT_FALSE(f.q->settings_open);
    loop.settle();

    // The answer arrives after the last frame anything asked for: nothing else happens.
    keyring->open();
    ASSERT_TRUE(testing_support::eventually(  // the read's own wake-up
        [&] { return f.app.cc.repaint->next_frame() <= f.app.clock.instant + 1s; }));
    EXPECT_TRUE(loop.draws(
        [&] { return f.q->settings_open && f.q->settings_page == app::SettingsPage::VoiceCall; }, 2s))
        << loop.frames << " frames, " << loop.wakes << " wake-ups";
    EXPECT_EQ(f.q->voice_key_message,
              "Voice calls use your own OpenAI key. Paste it here once, then press the phone again.");
}

// A second press while the keyring has not answered says so at once, and what the unlock leads
// to: with OPENAI_API_KEY set the call starts anyway.
TEST(KeyringWait, APressWhileTheKeyringWaitsSaysWhatTheUnlockLeadsTo) {
    struct Saved {
        std::optional<std::string> key;
        ~Saved() { key ? setenv("OPENAI_API_KEY", key->c_str(), 1) : unsetenv("OPENAI_API_KEY"); }
    } saved;
    if (const char* v = std::getenv("OPENAI_API_KEY")) saved.key = v;
    const std::string waiting =
        "Quillmesh is still waiting for your keyring to give it the OpenAI key. If it asks to be unlocked, unlock it: "
        "the call then starts";
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, waiting + ", or the Voice call page opens if no key is stored."},
        {" ", waiting + ", or the Voice call page opens if no key is stored."},
        {"sk-from-the-environment-0000", waiting + ", with the key in OPENAI_API_KEY if none is stored there."},
    };
    for (const auto& [env, text] : cases) {
        env ? setenv("OPENAI_API_KEY", env, 1) : unsetenv("OPENAI_API_KEY");
        testing_support::AppFrames f(false);
        auto keyring = std::make_shared<GatedKeyring>();
        f.q->action_services.secrets = keyring;
        for (int press = 0; press < 2; ++press) {
            app::Actions pressed{app::Action::StartCall{1}};
            f.q->run_actions(pressed);
        }
        ASSERT_TRUE(f.q->notice);
        EXPECT_EQ(f.q->notice->text, text) << (env ? env : "unset");
        keyring->open();  // lets the reading thread end; no frame takes its answer
    }
}

// A project folder removed outside is marked missing without input, and a file put in its place
// is marked as that.
TEST_F(Wakeups, AFolderRemovedOutsideIsDrawnMissing) {
    using Kind = process::FolderState::Kind;
    const fs::path folder = f.home.root() / "site";
    fs::create_directories(folder);
    add(folder);
    const auto drawn = [&](Kind kind) {
        const auto& folders = f.q->drawn_facts().folders;
        return folders.size() == 1 && folders[0].kind == kind;
    };
    ASSERT_TRUE(loop.drew([&] { return drawn(Kind::Folder); }));
    fs::remove_all(folder);
    EXPECT_TRUE(loop.drew([&] { return drawn(Kind::Missing); }, 10s))
        << loop.frames << " frames, " << loop.wakes << " wake-ups";
    write_file(folder, "a file now");
    EXPECT_TRUE(loop.drew([&] { return drawn(Kind::NotAFolder); }, 10s))
        << loop.frames << " frames, " << loop.wakes << " wake-ups";
}

// A tab that asks the user pulses "Needs you" four times a second. Minimised, the window draws
// none of it while its housekeeping goes on; back, it is drawn at once.
TEST_F(Wakeups, AMinimisedWindowDrawsNoPulse) {
    const fs::path folder = f.home.root() / "site";
    fs::create_directories(folder);
    setenv("FAKE_AGENT_SCREEN", "question", 1);
    add(folder);
    f.q->ensure_started(0, 0);
    unsetenv("FAKE_AGENT_SCREEN");
    const app::Tab& tab = f.q->projects[0].tabs[0];
    ASSERT_TRUE(testing_support::eventually([&] { return limits::asks_you(tab.terminal->screen_text()); }))
        << tab.terminal->screen_text();
    ASSERT_TRUE(loop.drew([&] {
        const auto& tabs = f.q->drawn_facts().tabs;
        return tabs.size() == 1 && tabs[0].status == app::TabStatus::YourMove;
    }));
    // Shown, the pulse draws by itself, some 24 frames in 6 s; the question's notice goes meanwhile.
    const auto run_for = [&](std::chrono::milliseconds span) { loop.drew([] { return false; }, span); };
    int frames = loop.frames;
    run_for(6s);
    EXPECT_GE(loop.frames - frames, 20);

    const auto iconify = [&](bool iconified) {  // as the window's own event tells it
        f.app.window.iconified = iconified;
        f.app.cc.repaint->set_shown(!iconified);
    };
    iconify(true);
    frames = loop.frames;
    const int wakes = loop.wakes;
    run_for(10s);
    EXPECT_EQ(loop.frames, frames);
    EXPECT_GT(loop.wakes, wakes);

    iconify(false);
    EXPECT_TRUE(loop.drew([] { return true; }, 0ms));
}

// The explorer's folder changed from outside while nobody touches the window: the change shows
// within 3 s, a read that finds nothing new draws nothing, and a hidden explorer reads nothing.
TEST_F(Wakeups, AFileMadeOutsideShowsInTheExplorer) {
    const fs::path folder = f.home.root() / "site";
    write_file(folder / "a.txt", "a");
    add(folder);
    f.q->show_explorer = true;
    explorer::FolderWatch& watch = *f.q->explorer.folders;
    const auto names = [&] {
        std::vector<explorer::Row> rows;
        f.q->explorer.collect(folder.string(), 0, rows);
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.entry.name);
        return out;
    };
    using Names = std::vector<std::string>;
    ASSERT_TRUE(loop.drew([&] { return names() == Names{"a.txt"}; }));
    // Waits for the read that the loop started on its own.
    const auto next_read = [&](std::chrono::milliseconds within) {
        const std::uint64_t before = watch.reads();
        const bool woke = loop.wakes_for([&] { return watch.reads() > before; }, within);
        EXPECT_TRUE(testing_support::eventually([&] { return !watch.reading(); }));
        return woke;
    };

    ASSERT_TRUE(next_read(3s));
    EXPECT_EQ(f.app.cc.repaint->next_frame(), gui::Repaint::Clock::time_point::max()) << "nothing new to draw";

    write_file(folder / "b.txt", "b");
    const auto written = f.app.clock.instant;
    ASSERT_TRUE(next_read(3s)) << loop.frames << " frames, " << loop.wakes << " wake-ups";
    EXPECT_LE(f.app.clock.instant - written, 3s);
    EXPECT_TRUE(loop.drew([&] { return names() == Names{"a.txt", "b.txt"}; }, 100ms));

    f.q->show_explorer = false;
    f.app.cc.repaint->request();  // the frame that hiding it brings
    ASSERT_TRUE(loop.drew([] { return true; }));
    write_file(folder / "c.txt", "c");
    EXPECT_FALSE(next_read(20s));
}

// Another computer's newer settings, found by the sync worker's round while the window waits.
TEST_F(Wakeups, AnotherComputersSettingsAreDrawn) {
    const fs::path synced = f.home.root() / "Sync";
    cloud_sync::MacSetup other;
    other.mac_id = "0a0b";
    other.mac_name = "studio";
    other.settings = {{"theme", "Light"}};
    other.settings_ms = f.app.clock.ms + 1;
    write_file(synced / "Quillmesh" / "mac-0a0b.json", *cloud_sync::record_bytes(other));
    f.q->settings.sync_folder = synced.string();
    f.q->icloud_sync = true;
    f.q->save();
    f.app.cc.repaint->request();  // the frame that turning the switch on brings
    ASSERT_TRUE(loop.draws([&] { return f.q->settings.theme == theme::ThemeName::Light; }, 10s));
    EXPECT_EQ(f.q->notice->text, "Settings taken from studio through the synced folder.");
}

// Another computer's project hidden from the sidebar, shown again from the Sync page, then added:
// each change reaches the sidebar in the frames it asks for itself, the pointer left still.
TEST_F(Wakeups, AnotherComputersProjectFollowsHideShowAgainAndAdd) {
    const fs::path synced = f.home.root() / "Sync";
    fs::create_directories(f.home.home() / "far");  // the folder is here too: its row offers Add
    cloud_sync::MacSetup other;
    other.mac_id = "0a0b";
    other.mac_name = "studio";
    other.saved_ms = f.app.clock.ms;
    cloud_sync::SharedProject far;
    far.name = "far";
    far.path = "~/far";
    other.projects = {far};
    write_file(synced / "Quillmesh" / "mac-0a0b.json", *cloud_sync::record_bytes(other));
    f.q->settings.sync_folder = synced.string();
    f.q->icloud_sync = true;
    f.q->save();
    f.app.cc.repaint->request();  // the frame that turning the switch on brings
    const auto listed = [&] { return f.q->other_mac_projects.size(); };
    ASSERT_TRUE(loop.draws([&] { return listed() == 1; }, 10s));

    f.q->icloud_hidden.push_back("~/far");  // "Hide from this list", in the frame of its click
    f.app.cc.repaint->request();
    ASSERT_TRUE(loop.draws([&] { return listed() == 0; }, 100ms));

    f.q->settings_page = app::SettingsPage::Sync;
    f.q->settings_open = true;
    f.app.cc.repaint->request();
    loop.settle();
    const auto& placed = app::placed_controls();
    const auto show = std::find_if(placed.begin(), placed.end(), [](const app::PlacedControl& c) {
        return c.kind == "button" && c.row.starts_with("Show the ");
    });
    ASSERT_NE(show, placed.end());
    click(std::string(show->row), "button");  // and the frames it asks for
    EXPECT_TRUE(f.q->icloud_hidden.empty());
    EXPECT_EQ(listed(), 1u);

    f.q->settings_open = false;
    f.q->add_shared_project(f.q->other_mac_projects[0].first);  // its Add, in the frame of the click
    f.app.cc.repaint->request();
    EXPECT_TRUE(loop.draws([&] { return listed() == 0; }, 100ms)) << loop.frames << " frames";
    EXPECT_EQ(f.q->drawn_facts().projects, std::vector<std::string>{"far"});
}

// A sync round that finds nothing new draws nothing while Settings is closed; on the Sync page,
// whose status tells the round, it is drawn.
TEST_F(Wakeups, ASyncRoundDrawsOnlyWhenItsNewsShows) {
    const fs::path synced = f.home.root() / "Sync";
    cloud_sync::MacSetup other;
    other.mac_id = "0a0b";
    other.mac_name = "studio";
    other.projects = {{"far", "~/far", std::nullopt, false, std::nullopt}};
    write_file(synced / "Quillmesh" / "mac-0a0b.json", *cloud_sync::record_bytes(other));
    f.q->settings.sync_folder = synced.string();
    f.q->icloud_sync = true;
    f.q->save();
    f.app.cc.repaint->request();  // the frame that turning the switch on brings
    ASSERT_TRUE(loop.draws([&] { return f.q->other_mac_projects.size() == 1; }, 10s));
    // The next round, forced as a save would, past the look's 2 s; true once its news was taken.
    const auto next_round = [&] {
        f.app.clock.advance(3s);
        loop.settle();
        const std::uint64_t before = f.q->cloud_sync.rounds();
        f.q->cloud_sync.publish(*f.q->cloud_sync.pending(), synced, true);
        const bool taken = loop.wakes_for([&] { return f.q->cloud_sync.rounds() > before; });
        loop.settle();
        return taken;
    };

    int frames = loop.frames;
    ASSERT_TRUE(next_round());
    EXPECT_EQ(loop.frames, frames) << "a round that changed nothing shown drew";

    f.q->settings_page = app::SettingsPage::Sync;
    f.q->settings_open = true;
    f.app.cc.repaint->request();
    loop.settle();
    frames = loop.frames;
    ASSERT_TRUE(next_round());
    EXPECT_GT(loop.frames, frames);
}

// The text of a project row's tooltip grows while the pointer rests on the row (its git line
// arrives): the box grows with it in the frames that asks for, and the last line is not cut.
struct GrowingTooltip : Wakeups {
    GrowingTooltip() { f.q->git_sync.without_worker(); }  // the test runs the check
};

TEST_F(GrowingTooltip, ATooltipFitsTextThatGrewUnderAStillPointer) {
    const fs::path folder = f.home.root() / "site";
    fs::create_directories(folder);
    ASSERT_EQ(testing_support::run_command("git init -q " + folder.string()).exit_code, 0);
    add(folder);
    loop.settle();
    ImGui::SetCurrentContext(f.imgui.context());
    const float row_middle = 64 + 14;  // the first project row, as in the sidebar's frame tests
    f.imgui.push(gui::Event::pointer_moved(100, row_middle));
    f.frames(2);
    loop.settle();
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_TRUE(tip && tip->Active);
    const float two_lines = tip->ContentSize.y;  // the folder and the hint

    ASSERT_TRUE(f.q->git_sync.round());  // asks for the frame that draws it
    ASSERT_TRUE(f.q->git_sync.state(folder.string()));
    loop.settle();
    ASSERT_TRUE(tip->Active);
    EXPECT_FLOAT_EQ(tip->ContentSize.y, two_lines * 3 / 2) << loop.frames << " frames";
}

// The window manager asks the window to close: the quit question is drawn, whole, with no input.
TEST_F(Wakeups, AWindowCloseDrawsTheQuitQuestion) {
    f.q->on_close_request();
    ImGui::SetCurrentContext(f.imgui.context());
    EXPECT_TRUE(loop.drew([] {
        const ImGuiWindow* question = ImGui::FindWindowByName("quit-confirm");
        return question && question->Active && !question->Hidden;
    })) << loop.frames << " frames";
}

// The agent tools' version check: its answer is drawn, and the next check starts six hours later
// in a window that saw nothing meanwhile.
struct Tools {
    testing_support::TempHome home;
    agents_test::ShellVar bash{"/bin/bash"};
    agents_test::FakeTool claude{home.root() / "bin/claude", home.root() / "claude", "Claude Code", "2.0.14"};
    agents_test::Registry registry{home.root() / "registry"};

    app::Services services() const {
        app::Services s = testing_support::TestApp().services();
        s.agent_tools = agents::Config{};
        s.agent_tools->registry = registry.url();
        return s;
    }
};

struct VersionCheck : Tools, Wakeups {
    VersionCheck() : Wakeups(Tools::services()) { registry.publish(0, R"({"version":"2.1.0"})"); }
    void SetUp() override {
        f.q->settings.claude_cmd = claude.program.string();
        f.q->settings.codex_cmd = "/nonexistent/codex";
        Wakeups::SetUp();
    }
};

TEST_F(VersionCheck, AnAnswerIsDrawnAndTheNextCheckStartsOnTime) {
    // The first check started with the first frame; the clock waits for it here, as it would
    // not move far in the second it takes.
    ASSERT_TRUE(testing_support::eventually([&] { return !f.q->agents.busy(); }));
    ASSERT_TRUE(loop.draws([&] { return f.q->agents.check_done(); }, 1s));
    EXPECT_TRUE(f.q->agents.any_update());
    const int runs = claude.version_runs();
    const auto checked = f.app.clock.instant;
    ASSERT_TRUE(loop.wakes_for([&] { return f.q->agents.busy(); })) << loop.frames << " frames, " << loop.wakes
                                                                     << " wake-ups";
    EXPECT_GE(f.app.clock.instant - checked, 6h - 1s);
    ASSERT_TRUE(testing_support::eventually([&] { return !f.q->agents.busy(); }));
    EXPECT_TRUE(loop.draws([&] { return f.q->agents.check_done(); }, 1s));
    EXPECT_GT(claude.version_runs(), runs);
}

}  // namespace
