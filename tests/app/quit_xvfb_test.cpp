// The real program, quit with SIGTERM while its tabs and an agent-tool probe run things that
// ignore hang-ups, or with any quit signal while its folder chooser is open: nothing of them is
// left once it has exited.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "process/runner.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/test_app.h"

using testing_support::alive;
using testing_support::eventually;

namespace {

std::vector<pid_t> pids_in(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<pid_t> out;
    int pid = 0;
    while (in >> pid) out.push_back(pid);
    return out;
}

}  // namespace

TEST(Quit, NothingTheTabsOrAProbeStartedOutlivesTheProgram) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display";
    testing_support::TempHome home;
    auto marks = home.root() / "marks";
    // Every login shell leaves a job that ignores hang-ups.
    testing_support::write_file(home.home() / ".bash_profile",
                                "nohup sleep 1002 >/dev/null 2>&1 &\nprintf '%s\\n' \"$!\" >> \"$STUBBORN_MARKS\"\n");
    {
        testing_support::TestApp app;
        auto q = app.start();
        q->settings.claude_cmd = testing_support::fake_agent("stubborn_agent").string();
        auto folder = home.root() / "site";
        std::filesystem::create_directories(folder);
        q->add_project(folder.string());  // with its first Claude tab
        q->new_tab(app::TabKind::Shell);
        q->save();
        q->wait_for_saves();
    }

    process::Command command({QUILLMESH_BINARY});
    command.env.set("SHELL", "/bin/bash").set("STUBBORN_MARKS", marks.string());
    auto program = process::start_detached(command);
    ASSERT_TRUE(program);
    // The Claude tab: its shell's job, the agent and the agent's job; the Shell tab: its job; the
    // agent's version probe, which hangs: its shell's job, the agent and the agent's job.
    ASSERT_TRUE(eventually([&] { return pids_in(marks).size() >= 7; }, std::chrono::seconds(60)))
        << pids_in(marks).size() << " marked";
    std::vector<pid_t> started = pids_in(marks);
    for (pid_t p : started) ASSERT_TRUE(alive(p)) << p;

    kill(program->pid(), SIGTERM);
    ASSERT_TRUE(eventually([&] { return !program->running(); }));
    for (pid_t p : started) EXPECT_FALSE(alive(p)) << "process " << p << " outlived the program";
    for (pid_t p : started) kill(p, SIGKILL);  // a failed run leaves nothing either
}

// A chooser still on screen after the program is gone would take a pick that goes nowhere.
TEST(Quit, AQuitSignalEndsTheOpenFolderChooser) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display";
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        testing_support::TempHome home;
        // Stands in for zenity: notes its pid and waits, as the chooser waits for a pick.
        const auto marks = home.root() / "chooser";
        const auto chooser = testing_support::write_file(
            home.root() / "bin" / "zenity", "#!/bin/sh\necho $$ > '" + marks.string() + "'\nwhile :; do sleep 0.1; done\n");
        std::filesystem::permissions(chooser, std::filesystem::perms::owner_all);
        process::Command command({QUILLMESH_BINARY});
        command.env.set("PATH", chooser.parent_path().string() + ":" + std::getenv("PATH"));
        auto program = process::start_detached(command);
        ASSERT_TRUE(program);
        const std::string pid = std::to_string(program->pid());
        // Super+O opens the chooser once the window takes keys; another press while it is open
        // starts no second one.
        auto press = [&] {
            process::Command find({"xdotool", "search", "--sync", "--pid", pid});
            find.timeout_ms = 5000;
            const std::string window = process::run(find).out;
            if (window.empty()) return false;
            process::Command key({"xdotool", "windowfocus", "--sync", window.substr(0, window.find('\n')), "key", "super+o"});
            key.timeout_ms = 5000;
            process::run(key);
            return eventually([&] { return pids_in(marks).size() == 1; }, std::chrono::seconds(1));
        };
        ASSERT_TRUE(eventually(press, std::chrono::seconds(60)));
        const pid_t shown = pids_in(marks).front();

        kill(program->pid(), sig);
        ASSERT_TRUE(eventually([&] { return !program->running(); }));
        EXPECT_FALSE(alive(shown)) << "the chooser outlived the program";
        kill(shown, SIGKILL);  // a failed run leaves nothing either
    }
}
