// The quit signals as the program takes them (main's own call): whatever a thread starts, the way
// a library starts its helpers, begins with no signal blocked and ends on any of them, while the
// program itself hears one as a quit and goes on to close.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "gui/quit_signals.h"
#include "support/eventually.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

// A field of /proc/<pid>/status that holds a signal set.
std::uint64_t signal_set(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    ADD_FAILURE() << "no " << field << " for " << pid;
    return ~0ull;
}

}  // namespace

TEST(QuitSignals, WhatAThreadStartsEndsOnThemAndTheProgramHearsAQuit) {
    gui::catch_quit_signals();
    auto watch = gui::QuitWatch::start();
    struct Start {
        const char* how;
        std::function<pid_t()> start;
    } starts[] = {
        {"a fork that has not exec'd yet",
         [] {
             const pid_t pid = ::fork();
             if (pid == 0)
                 for (;;) ::pause();
             return pid;
         }},
        {"posix_spawn with no attributes",
         [] {
             pid_t pid = -1;
             char sleep[] = "sleep", long_time[] = "600";
             char* argv[] = {sleep, long_time, nullptr};
             return ::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
         }},
    };
    for (const Start& s : starts)
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(s.how) + ", signal " + std::to_string(sig));
            pid_t pid = -1;
            std::thread([&] { pid = s.start(); }).join();  // a thread of its own, as the keyring's
            ASSERT_GT(pid, 0);
            EXPECT_EQ(signal_set(pid, "SigBlk"), 0u);
            ::kill(pid, sig);
            int status = 0;
            if (!testing_support::eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5s)) {
                ADD_FAILURE() << "the signal did not end it";
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                continue;
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        }
    EXPECT_FALSE(watch->got) << "a child's signal was taken for the program's";

    ::kill(::getpid(), SIGTERM);
    EXPECT_TRUE(testing_support::eventually([&] { return watch->got.load(); }));
}
