// The keyring over a real Secret Service: gnome-keyring on a private session bus, unlocked for a
// temporary HOME. The test runs itself again inside `dbus-run-session`; the bus and the keyring
// daemon end with it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/secret_store.h"
#include "support/run_command.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

const std::string kValue = "sk-real-keyring-test-4242";

bool on_path(const std::string& program) {
    return testing_support::run_command("command -v " + program + " >/dev/null").exit_code == 0;
}

// No file under `root` holds the value in plain text.
void expect_in_no_file(const fs::path& root, const std::string& value) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(value), std::string::npos) << e.path();
    }
}

// The part that runs on the private bus.
void on_the_bus() {
    auto store = platform::keyring();
    EXPECT_EQ(store->read("Quillmesh", "openai-api-key"), std::nullopt);
    ASSERT_EQ(store->write("Quillmesh", "openai-api-key", "OpenAI key", kValue), std::nullopt);
    EXPECT_EQ(store->read("Quillmesh", "openai-api-key"), kValue);
    EXPECT_EQ(store->read("Quillmesh", "another-account"), std::nullopt);
    // Another client of the same service sees the same item.
    auto looked_up = testing_support::run_command("secret-tool lookup service Quillmesh account openai-api-key");
    EXPECT_EQ(looked_up.output, kValue);
    // Replaced, not added.
    ASSERT_EQ(store->write("Quillmesh", "openai-api-key", "OpenAI key", kValue + "x"), std::nullopt);
    EXPECT_EQ(store->read("Quillmesh", "openai-api-key"), kValue + "x");

    platform::Removal removed = store->remove("Quillmesh", "openai-api-key");
    EXPECT_EQ(removed.error, std::nullopt);
    EXPECT_TRUE(removed.found);
    EXPECT_EQ(store->read("Quillmesh", "openai-api-key"), std::nullopt);
    EXPECT_NE(testing_support::run_command("secret-tool lookup service Quillmesh account openai-api-key").exit_code, 0);
    removed = store->remove("Quillmesh", "openai-api-key");  // nothing stored is no error, and is told
    EXPECT_EQ(removed.error, std::nullopt);
    EXPECT_FALSE(removed.found);
    expect_in_no_file(std::getenv("HOME"), kValue);
}

TEST(Keyring, StoreLookUpAndClearOnARealSecretService) {
    if (std::getenv("QUILLMESH_KEYRING_BUS")) return on_the_bus();
    if (!on_path("dbus-run-session") || !on_path("gnome-keyring-daemon") || !on_path("secret-tool"))
        GTEST_SKIP() << "needs dbus-run-session, gnome-keyring-daemon and secret-tool";
    testing_support::TempHome home;
    const fs::path runtime = home.root() / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    auto env = home.env();
    env["XDG_RUNTIME_DIR"] = runtime.string();
    env["QUILLMESH_KEYRING_BUS"] = "1";
    env["DISPLAY"] = "";  // no X11 autolaunch of another bus
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string script =
        "printf ci | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
        "exec \"$0\" --gtest_filter=Keyring.StoreLookUpAndClearOnARealSecretService";
    auto r = testing_support::run_program("/usr/bin/dbus-run-session", {"--", "sh", "-c", script, self}, env, 120);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

// Without a Secret Service the store says why, and nothing falls back to a file.
TEST(Keyring, NoSecretServiceGivesTheReasonAndWritesNoFile) {
    testing_support::TempHome home;
    struct Saved {
        std::optional<std::string> bus, display;
        ~Saved() {
            for (auto [name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", bus}, std::pair{"DISPLAY", display}})
                value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    } saved;
    if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved.bus = v;
    if (const char* v = std::getenv("DISPLAY")) saved.display = v;
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.root() / "no-bus").string()).c_str(), 1);
    unsetenv("DISPLAY");
    auto store = platform::keyring();
    auto error = store->write("Quillmesh", "openai-api-key", "OpenAI key", kValue);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_EQ(store->read("Quillmesh", "openai-api-key"), std::nullopt);
    EXPECT_TRUE(store->remove("Quillmesh", "openai-api-key").error);
    expect_in_no_file(home.root(), kValue);
}

}  // namespace
