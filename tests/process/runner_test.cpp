// The process runner with real children.
#include "process/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/unrunnable.h"

namespace process {
namespace {

using testing_support::alive;
using testing_support::eventually;
using testing_support::exists;
using testing_support::write_file;

Command sh(std::string script) { return Command({"sh", "-c", std::move(script)}); }

Command in_folder(Command c, std::string cwd) {
    c.cwd = std::move(cwd);
    return c;
}

TEST(Runner, CollectsBothStreamsAndTheExitCode) {
    Result r = run(sh("echo out; echo err >&2; exit 3"));
    EXPECT_FALSE(r.start_error);
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.ok());
}

TEST(Runner, AppliesEnvironmentEditsFolderAndInput) {
    auto dir = std::filesystem::temp_directory_path() / ("runner-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Command c = sh("printf '%s|%s|%s|' \"$QM_SET\" \"${QM_GONE-unset}\" \"$(pwd)\"; cat");
    setenv("QM_GONE", "x", 1);
    c.env.set("QM_SET", "yes").unset("QM_GONE");
    c.cwd = dir.string();
    c.input = "from stdin";
    Result r = run(c);
    unsetenv("QM_GONE");
    EXPECT_EQ(r.out, "yes|unset|" + dir.string() + "|from stdin");
    EXPECT_TRUE(r.ok());
    std::filesystem::remove_all(dir);
}

// Nothing there is "not found"; a file that is there and can't be run, named by its path or found
// on the PATH, is said to be one, with why; a start that fails for another reason says that.
TEST(Runner, ReportsWhatCannotStart) {
    testing_support::TempHome home;
    const std::filesystem::path folder = home.root() / "bin";
    const std::string not_program = folder / "qm-not-runnable";
    testing_support::put_unrunnable(folder, "qm-not-runnable", testing_support::Unrunnable::NotExecutable);
    std::filesystem::copy_file(not_program, folder / "true");
    // An interpreter that is itself a script whose interpreter is missing; one without its
    // execute bit; a file that is neither a program nor a #! script; a folder.
    const std::filesystem::path inner = home.root() / "inner";
    write_file(inner, "#!/qm/no/sh\n");
    chmod(inner.c_str(), 0755);
    const std::string nested = write_file(folder / "nested", "#!" + inner.string() + "\n");
    chmod(nested.c_str(), 0755);
    const std::string plain = write_file(folder / "plain", "#!" + not_program + "\n");
    chmod(plain.c_str(), 0755);
    const std::string text = write_file(folder / "text", "echo no shebang\n");
    chmod(text.c_str(), 0755);
    auto on_path = [&](Command c, std::string path) {
        c.env.set("PATH", std::move(path));
        return c;
    };
    using Kind = StartError::Kind;
    struct Case {
        Command command;
        Kind kind;
        std::string error;
    } cases[] = {
        {Command({"qm-no-such-program"}), Kind::Missing, "command not found: qm-no-such-program"},
        {Command({(folder / "qm-none").string()}), Kind::Missing,
         (folder / "qm-none").string() + ": No such file or directory"},
        {Command({not_program}), Kind::CannotRun, not_program + " can't be run: it is not executable"},
        {Command({nested}), Kind::CannotRun,
         nested + " can't be run: it asks for the interpreter " + inner.string() +
             ", which asks for the interpreter /qm/no/sh, which is missing"},
        {Command({plain}), Kind::CannotRun,
         plain + " can't be run: it asks for the interpreter " + not_program + ", which is not executable"},
        {Command({text}), Kind::CannotRun,
         text + " can't be run: it is neither a program nor a script that names its interpreter on a #! line"},
        {Command({folder.string()}), Kind::CannotRun, folder.string() + " can't be run: it is a folder"},
        {in_folder(Command({"/bin/true"}), "/qm/no/such/folder"), Kind::Failed,
         "/bin/true can't be started in /qm/no/such/folder: No such file or directory"},
        {Command{}, Kind::Failed, "no program given"},
    };
    for (const auto& c : cases) {
        Result r = run(c.command);
        ASSERT_TRUE(r.start_error) << c.error;
        EXPECT_EQ(r.start_error->text, c.error);
        EXPECT_EQ(r.start_error->kind, c.kind) << c.error;
    }
    // Found on the PATH, in each way a program is there and can't be run, or isn't there.
    for (testing_support::Unrunnable way : testing_support::kUnrunnable) {
        SCOPED_TRACE(testing_support::name_of(way));
        const std::string why = testing_support::put_unrunnable(folder, "qm-tool", way);
        Result r = run(on_path(Command({"qm-tool", "--version"}), "/qm/no/such/folder:" + folder.string()));
        ASSERT_TRUE(r.start_error);
        EXPECT_EQ(r.start_error->missing(), why.empty());
        EXPECT_EQ(r.start_error->text, why.empty() ? "command not found: qm-tool" : "qm-tool can't be run: " + why);
        EXPECT_EQ(r.start_error->why, why);
    }
    // A script that env runs and that exits with 127 itself is no program that can't be run.
    const std::string own = write_file(folder / "own", "#!/usr/bin/env sh\nexit 127\n");
    chmod(own.c_str(), 0755);
    Result r = run(Command({own}));
    EXPECT_FALSE(r.start_error) << r.start_error->text;
    EXPECT_EQ(r.exit_code, 127);
    // As in a shell, one that can be run later on the PATH is run.
    EXPECT_TRUE(run(on_path(Command({"true"}), folder.string() + ":/usr/bin:/bin")).ok());
    std::filesystem::create_symlink("/qm/no/such/target", folder / "ls");
    EXPECT_TRUE(run(on_path(Command({"ls"}), folder.string() + ":/usr/bin:/bin")).ok());
}

TEST(Runner, TimeLimitKillsTheWholeGroup) {
    Command c = sh("sleep 30 & echo $!; wait");
    c.timeout_ms = 1000;  // room for a loaded machine to start the shell and print
    Result r = run(c);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.signal, SIGKILL);
    pid_t background = std::stoi(r.out);
    EXPECT_TRUE(eventually([&] { return !alive(background); }));
}

TEST(Runner, LeftoversOfACommandAreKilledWhenItEndsIfAsked) {
    // A job that outlives its shell and holds no pipe of ours.
    const std::string script = "sleep 300 >/dev/null 2>&1 & echo $!";
    for (bool kill_leftovers : {false, true}) {
        Command c = sh(script);
        c.kill_leftovers = kill_leftovers;
        Result r = run(c);
        ASSERT_TRUE(r.ok());
        pid_t job = std::stoi(r.out);
        if (kill_leftovers) {
            EXPECT_TRUE(eventually([&] { return !alive(job); }));
        } else {
            EXPECT_TRUE(alive(job));
            kill(job, SIGKILL);
        }
    }
}

// A login shell's profile may turn job control on: its jobs then sit in groups of their own,
// still in the command's session.
TEST(Runner, LeftoversInOtherGroupsOfTheCommandsSessionAreKilledToo) {
    Command c({"bash", "-c", "set -m; sleep 304 >/dev/null 2>&1 & echo $!"});
    c.new_session = true;
    c.kill_leftovers = true;
    Result r = run(c);
    ASSERT_TRUE(r.ok()) << r.err;
    pid_t job = std::stoi(r.out);
    EXPECT_TRUE(eventually([&] { return !alive(job); }));
}

TEST(Runner, QuitEndsRunningProbesAndTheirJobs) {
    auto marks = std::filesystem::temp_directory_path() / ("probe-" + std::to_string(getpid()));
    std::filesystem::remove(marks);
    Command c = sh("sleep 301 >/dev/null 2>&1 & echo $! > " + marks.string() + "; sleep 302");
    c.ends_at_quit = true;
    Result r;
    std::thread probe([&] { r = run(c); });
    ASSERT_TRUE(eventually([&] {
        std::error_code ec;
        return std::filesystem::is_regular_file(marks, ec) && std::filesystem::file_size(marks, ec) > 0;
    }));
    pid_t job = [&] {
        std::ifstream in(marks);
        int pid = 0;
        in >> pid;
        return pid_t(pid);
    }();
    std::vector<pid_t> groups = end_probes();
    probe.join();  // the run ends: its shell is killed
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_TRUE(eventually([&] { return !alive(job); }));
    // A probe that starts after the quit is ended at once.
    Command late = sh("sleep 303");
    late.ends_at_quit = true;
    EXPECT_EQ(run(late).signal, SIGKILL);
    // A process that outlives the quit, as a test program does, may start probes again.
    reopen_probes();
    Command again = sh("exit 0");
    again.ends_at_quit = true;
    EXPECT_TRUE(run(again).ok());
    std::filesystem::remove(marks);
}

TEST(Runner, AChildThatIgnoresItsInputDoesNotBreakTheWriter) {
    Command c = sh("exit 0");
    c.input = std::string(4 << 20, 'x');
    Result r = run(c);
    EXPECT_TRUE(r.ok());
}

TEST(Runner, CapsOutput) {
    Command c{{"head", "-c", "100000", "/dev/zero"}};
    c.output_cap = 1000;
    Result r = run(c);
    EXPECT_EQ(r.out.size(), 1000u);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Runner, OutputPastTheCapCanStopARunaway) {
    Command c{{"cat", "/dev/zero"}};
    c.output_cap = 1000;
    c.kill_past_cap = true;
    Result r = run(c);
    EXPECT_EQ(r.out.size(), 1000u);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_FALSE(r.timed_out);
}

TEST(Runner, ChildrenInheritNoDescriptors) {
    int leaked = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 3);
    Result r = run(sh("ls /proc/$$/fd"));
    close(leaked);
    EXPECT_EQ(r.out, "0\n1\n2\n") << "descriptor " << leaked << " leaked";
}

TEST(Runner, DetachedChildrenAreReapedWithoutAWait) {
    auto quick = start_detached(sh("exit 7"));
    ASSERT_TRUE(quick);
    EXPECT_TRUE(eventually([&] { return !quick->running(); }));
    EXPECT_FALSE(exists(quick->pid()));

    auto slow = start_detached(Command({"sleep", "30"}));
    ASSERT_TRUE(slow);
    EXPECT_TRUE(slow->running());
    slow->stop();
    EXPECT_TRUE(eventually([&] { return !slow->running(); }));
    EXPECT_FALSE(exists(slow->pid()));

    StartError error;
    EXPECT_FALSE(start_detached(Command({"qm-no-such-program"}), &error).has_value());
    EXPECT_EQ(error.text, "command not found: qm-no-such-program");
    EXPECT_TRUE(error.missing());
}

// Whoever started a detached child hears how it ended, once it is reaped: no zombie is left for
// the listener, and a child that cannot start is told only to the caller.
TEST(Runner, ADetachedChildsEndIsToldWithItsStatus) {
    struct Heard {
        std::mutex mutex;
        std::vector<int> statuses;
    };
    auto heard = std::make_shared<Heard>();
    auto listen = [heard](int status) {
        std::lock_guard lock(heard->mutex);
        heard->statuses.push_back(status);
    };
    auto statuses = [&] {
        std::lock_guard lock(heard->mutex);
        return heard->statuses;
    };
    auto quick = start_detached(sh("exit 3"), nullptr, listen);
    ASSERT_TRUE(quick);
    ASSERT_TRUE(eventually([&] { return statuses().size() == 1; }));
    EXPECT_FALSE(exists(quick->pid()));
    EXPECT_TRUE(WIFEXITED(statuses()[0]));
    EXPECT_EQ(WEXITSTATUS(statuses()[0]), 3);

    auto slow = start_detached(Command({"sleep", "30"}), nullptr, listen);
    ASSERT_TRUE(slow);
    slow->stop();
    ASSERT_TRUE(eventually([&] { return statuses().size() == 2; }));
    EXPECT_TRUE(WIFSIGNALED(statuses()[1]));
    EXPECT_EQ(WTERMSIG(statuses()[1]), SIGTERM);

    EXPECT_FALSE(start_detached(Command({"qm-no-such-program"}), nullptr, listen));
    EXPECT_EQ(statuses().size(), 2u);
}

TEST(Runner, StopKillsWhatIgnoresTheFirstSignalAndExitCanHurryIt) {
    auto stubborn = start_detached(sh("trap '' TERM; echo; while :; do sleep 0.01; done"));
    ASSERT_TRUE(stubborn);
    // Give the trap time to be set before TERM arrives: wait until the shell runs its loop.
    ASSERT_TRUE(eventually([&] {
        std::ifstream status("/proc/" + std::to_string(stubborn->pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("SigIgn:")) return line.find("4000") != std::string::npos;
        return false;
    }));
    stubborn->stop(60'000);
    finish_stops();
    EXPECT_TRUE(eventually([&] { return !stubborn->running(); }, std::chrono::seconds(10)));
}

TEST(Environment, AppliesEditsInOrderOverTheBase) {
    const char* base[] = {"A=1", "CLAUDE_CODE_X=2", "KEEP=3", "B=4", nullptr};
    Environment env;
    env.unset("A").unset_if([](std::string_view n) { return n.starts_with("CLAUDE_"); }).set("B", "5").set("A", "6");
    auto built = env.build(const_cast<char* const*>(base));
    EXPECT_EQ(built, (std::vector<std::string>{"KEEP=3", "B=5", "A=6"}));
    EXPECT_EQ(variable(built, "B"), "5");
    EXPECT_EQ(variable(built, "CLAUDE_CODE_X"), std::nullopt);
}

}  // namespace
}  // namespace process
