// Quitting with many shell tabs whose login profile starts jobs that shrug off a hang-up, or with
// the folder chooser open: the quit path leaves none of them running, whichever tab was stopped
// last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "process/reaper.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_app.h"

namespace {

namespace fs = std::filesystem;

// Every stubborn kind a tab's session can hold: jobs that ignore HUP and TERM, a nohup job, an
// orphaned grandchild, a job in a process group of its own, and a process that ignores HUP,
// TERM and INT and keeps forking.
constexpr const char* kProfile = R"(trap '' HUP TERM; sleep 1001 & trap - HUP TERM
nohup sleep 1002 >/dev/null 2>&1 &
( sleep 1003 & )
( set -m; sleep 1004 & )
bash -c 'trap "" HUP TERM INT; while :; do sleep 0.2; done' &
( trap '' HUP TERM; ( sleep 1005 & ); exec sleep 1006 ) &
)";
constexpr int kStubborn = 7;  // the processes above that stay, with the forking one
constexpr int kTabs = 30;

// Live processes (zombies are gone) other than this one whose environment holds `entry`.
std::vector<pid_t> marked(const std::string& entry) {
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(name));
        std::ifstream in(e.path() / "environ", std::ios::binary);
        std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (pid == getpid() || !testing_support::alive(pid)) continue;
        if (env.find('\0' + entry + '\0') != std::string::npos || env.starts_with(entry + '\0')) found.push_back(pid);
    }
    return found;
}

struct Env {
    std::string name;
    std::optional<std::string> old;
    Env(std::string n, const std::string& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~Env() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(QuitChildren, NothingTheTabsStartedOutlivesTheQuit) {
    testing_support::TempHome home;
    testing_support::write_file(home.home() / ".bash_profile", kProfile);
    // Inherited by every shell, so every process a tab starts carries it.
    const std::string mark = "quit-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}());
    Env marker("QUILLMESH_TEST_QUIT_MARK", mark), shell("SHELL", "/bin/bash");
    const std::string entry = "QUILLMESH_TEST_QUIT_MARK=" + mark;

    testing_support::TestApp app;
    auto q = app.start();
    fs::create_directories(home.root() / "site");
    q->add_project((home.root() / "site").string());
    q->projects[0].tabs.clear();
    for (int i = 0; i < kTabs; ++i) q->new_tab(app::TabKind::Shell);
    for (std::size_t i = 0; i < q->projects[0].tabs.size(); ++i) q->ensure_started(0, i);
    // Each shell and its stubborn jobs.
    ASSERT_TRUE(testing_support::eventually([&] { return marked(entry).size() >= kTabs * (1 + kStubborn); }))
        << marked(entry).size();

    // The program's own end: the exit hook, then the stops still in their grace.
    q->on_exit();
    q.reset();
    process::finish_stops();
    EXPECT_EQ(marked(entry), std::vector<pid_t>{});

    for (pid_t p : marked(entry)) kill(p, SIGKILL);  // a failed run leaves nothing either
}

}  // namespace

namespace {

// The folder chooser open at a quit from the window is ended with the program, as it is at a
// quit signal: nothing the program started outlives it.
TEST(QuitChildren, TheOpenFolderChooserEndsWithTheProgram) {
    testing_support::TempHome home;
    const auto marks = home.root() / "chooser";
    const auto chooser = testing_support::write_file(
        home.root() / "bin" / "zenity", "#!/bin/sh\necho $$ > '" + marks.string() + "'\nwhile :; do sleep 0.1; done\n");
    fs::permissions(chooser, fs::perms::owner_all);
    testing_support::TestApp app;
    auto q = app.start();
    q->action_services.folder_chooser = chooser.string();
    q->open_project_dialog();
    pid_t shown = 0;
    ASSERT_TRUE(testing_support::eventually([&] {
        std::ifstream in(marks);
        return bool(in >> shown);
    }));
    ASSERT_TRUE(testing_support::alive(shown));

    q->on_exit();
    EXPECT_FALSE(testing_support::alive(shown)) << "the chooser outlived the program";
    q.reset();
    kill(shown, SIGKILL);  // a failed run leaves nothing either
}

}  // namespace
