// Installing a staged update at exit: the swap, its rollback, the relaunch, and the exit hook.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "process/runner.h"
#include "support/eventually.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "update/bundle.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

namespace {

constexpr uid_t kNobody = 65534;

fs::path make_app(const fs::path& app, const std::string& version, const std::string& script = "#!/bin/sh\n",
                  const std::string& id = "local.quillmesh.app") {
    write_file(app / "app.json", R"({"id":")" + id + R"(","version":")" + version + "\"}");
    write_file(app / "bin" / "quillmesh", script);
    fs::permissions(app / "bin" / "quillmesh", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return app;
}

struct Install : ::testing::Test {
    testing_support::TempHome home;
    fs::path apps = home.root() / "apps";
    fs::path bundle = apps / "Quillmesh.app";
    fs::path work = apps / ".quillmesh-update";
    fs::path new_app = work / "new" / "Quillmesh.app";

    void SetUp() override {
        make_app(bundle, "1.0");
        make_app(new_app, "2.0");
    }
    std::string version_at(const fs::path& app) { return update::read_manifest(app).version; }
};

}  // namespace

TEST_F(Install, SwapsTheFoldersAndClearsTheWorkFolder) {
    write_file(work / "previous.app" / "stale", "from an earlier install");
    EXPECT_EQ(update::install_over(bundle, new_app, false, "1.0"), std::nullopt);
    EXPECT_EQ(version_at(bundle), "2.0");
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(Install, RefusesWhatIsNoLongerTheVerifiedUpdate) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        fs::path app;
    } cases[] = {
        {"vanished", [&] { fs::remove_all(new_app); }, new_app},
        {"no work folder", [] {}, apps / "elsewhere" / "new" / "Quillmesh.app"},
        {"not ours", [&] { make_app(new_app, "2.0", "#!/bin/sh\n", "local.other.app"); }, new_app},
        {"not newer", [&] { make_app(new_app, "1.0"); }, new_app},
        {"no manifest", [&] { fs::remove(new_app / "app.json"); }, new_app},
    };
    for (const auto& c : cases) {
        make_app(new_app, "2.0");
        c.spoil();
        EXPECT_EQ(update::install_over(bundle, c.app, false, "1.0"), "bad update folder") << c.what;
        EXPECT_EQ(version_at(bundle), "1.0") << c.what;
    }
}

// The relaunched program runs in a session of its own and inherits no descriptor, or it could not
// take the workers' port while this one still holds it.
TEST_F(Install, RelaunchStartsTheNewProgramDetached) {
    const fs::path marker = home.root() / "relaunched";
    make_app(new_app, "2.0",
             "#!/bin/sh\n{ echo \"pid $$\"; awk '{print \"sid\", $6}' /proc/$$/stat; ls -l /proc/$$/fd/; } > '" +
                 marker.string() + ".tmp' && mv '" + marker.string() + ".tmp' '" + marker.string() + "'\n");
    int held = socket(AF_INET, SOCK_STREAM, 0);  // inheritable, like a listening port
    ASSERT_GE(held, 0);
    EXPECT_EQ(update::install_over(bundle, new_app, true, "1.0"), std::nullopt);
    ASSERT_TRUE(testing_support::eventually([&] { return fs::exists(marker); }));
    close(held);
    std::string report = read_file(marker);
    auto field = [&](const std::string& name) {
        auto at = report.find(name + " ");
        return report.substr(at + name.size() + 1, report.find('\n', at) - at - name.size() - 1);
    };
    EXPECT_EQ(field("pid"), field("sid")) << report;
    EXPECT_EQ(report.find("socket:"), std::string::npos) << report;
}

TEST(ExitHook, ReportsAFailedInstallAndForgetsTheStagedUpdate) {
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    q->updates.staged_update = update::Staged{(home.root() / "apps/.quillmesh-update/new/Quillmesh.app").string(), false};
    testing::internal::CaptureStderr();
    q->on_exit();
    // The tests run from the build folder.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[update] install failed, keeping the current version: not running from Quillmesh.app\n");
    EXPECT_FALSE(q->updates.staged_update);
}

// The exit hook as another user would run it, started by the cases below through setpriv from a
// copy of this test program inside a Quillmesh.app folder. CTest leaves *AsChild suites out.
TEST(ExitHookAsChild, InstallsTheStagedUpdate) {
    const char* staged = std::getenv("QUILLMESH_INSTALL_CHILD");
    if (!staged) GTEST_SKIP() << "runs only when started by the unprivileged-user cases";
    testing_support::TempHome home;
    testing_support::TestApp app;
    auto q = app.start();
    q->updates.staged_update = update::Staged{staged, false};
    q->on_exit();
}

namespace {

// A folder every user can enter all the way down, whatever the temporary folder of the test run
// is (one under root's home is closed to others): the first of these whose every folder is.
fs::path folder_anyone_enters() {
    auto enterable = [](fs::path p) {
        for (p = fs::absolute(p); ; p = p.parent_path()) {
            struct stat st {};
            if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH)) return false;
            if (p == p.root_path()) return true;
        }
    };
    std::error_code ec;
    for (fs::path base : {fs::temp_directory_path(ec), fs::path("/tmp"), fs::path("/var/tmp")}) {
        if (base.empty() || !enterable(base)) continue;
        std::string name = (base / "quillmesh-nobody-XXXXXX").string();
        if (!::mkdtemp(name.data())) continue;
        ::chmod(name.c_str(), 0755);
        return name;
    }
    return {};
}

struct InstallAsNobody : Install {
    fs::path own;  // the folder the applications lie in, which "nobody" can enter

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
        own = folder_anyone_enters();
        if (own.empty()) GTEST_SKIP() << "no folder that every user can enter";
        apps = own / "apps";
        bundle = apps / "Quillmesh.app";
        work = apps / ".quillmesh-update";
        new_app = work / "new" / "Quillmesh.app";
        // The child's own temporary folders.
        fs::create_directories(own / "tmp");
        give_to_nobody(own / "tmp");
        Install::SetUp();
        // The program must run from inside the bundle for the exit hook to find it.
        fs::path self = fs::read_symlink("/proc/self/exe");
        fs::remove(bundle / "bin" / "quillmesh");
        std::error_code ec;
        fs::create_hard_link(self, bundle / "bin" / "quillmesh", ec);
        if (ec) fs::copy_file(self, bundle / "bin" / "quillmesh");
    }
    void TearDown() override {
        std::error_code ec;
        if (!own.empty()) fs::remove_all(own, ec);
    }
    void give_to_nobody(const fs::path& p) { ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0) << p; }
    // Moving a folder to another parent changes its status time, and so does moving it back.
    timespec moved_at(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(stat(p.c_str(), &st), 0);
        return st.st_ctim;
    }
    static bool same(timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    process::Result quit_as_nobody() {
        process::Command command({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                  (bundle / "bin" / "quillmesh").string(), "--gtest_filter=ExitHookAsChild.*"});
        command.env.set("QUILLMESH_INSTALL_CHILD", new_app.string()).set("TMPDIR", (own / "tmp").string());
        command.timeout_ms = 60000;
        return process::run(command);
    }

    // Quits with the update staged; the running version stays, the new one lies where it was.
    void quit_and_expect_kept(bool went_aside_and_back) {
        const timespec before = moved_at(bundle);
        auto result = quit_as_nobody();
        EXPECT_NE(result.err.find("[update] install failed, keeping the current version: Permission denied\n"),
                  std::string::npos)
            << result.out << result.err;
        EXPECT_EQ(version_at(bundle), "1.0");
        EXPECT_TRUE(fs::exists(bundle / "bin" / "quillmesh"));
        EXPECT_EQ(!same(moved_at(bundle), before), went_aside_and_back);
        EXPECT_FALSE(fs::exists(work / "previous.app"));
        EXPECT_EQ(version_at(new_app), "2.0");
    }
};

}  // namespace

TEST_F(InstallAsNobody, FolderNotWritableKeepsTheCurrentVersion) { quit_and_expect_kept(false); }

TEST_F(InstallAsNobody, SecondRenameFailingPutsTheOldFolderBack) {
    // Everything is the user's but the folder the new application lies in: the running folder
    // moves aside, the new one cannot move out, and the old one comes back.
    for (const fs::path& p : {apps, bundle, bundle / "bin", work, new_app}) give_to_nobody(p);
    quit_and_expect_kept(true);
}
