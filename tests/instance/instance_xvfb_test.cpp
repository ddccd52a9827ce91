// The real program started twice at once on one data folder, many times: one window runs, the
// other start brings it forward and leaves, and state.json stays whole with one copy's state.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/save_file.h"
#include "instance/instance.h"
#include "support/eventually.h"
#include "support/program.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ended;
using testing_support::read_file;
using testing_support::start_program;

std::string seeded_state(const fs::path& folder) {
    std::string tabs;
    for (int id = 1; id <= 3; ++id)
        tabs += std::string(id > 1 ? "," : "") + R"({"id":)" + std::to_string(id) + R"(,"title":"Claude )" +
                std::to_string(id) + R"(","kind":"Claude"})";
    // A closed project starts no agent; no quit question holds up the quit.
    return R"({"settings":{"confirm_quit":false},"projects":[{"name":"site","path":")" + folder.string() +
           R"(","closed":true,"tabs":[)" + tabs + "]}]}";
}

}  // namespace

TEST(InstanceProgram, TwoStartsAtOnceLeaveOneWindowAndOneWholeState) {
    for (int round = 0; round < 6; ++round) {
        testing_support::TempHome home;
        const fs::path folder = home.root() / "site";
        fs::create_directories(folder);
        testing_support::write_file(home.data() / "state.json", seeded_state(folder));

        const pid_t pids[2] = {start_program(home, home.root() / "log-0"), start_program(home, home.root() / "log-1")};
        ASSERT_GT(pids[0], 0);
        ASSERT_GT(pids[1], 0);

        // The first save names a new computer id; from then on state.json must always read whole and
        // keep that id (a second writer would bring its own).
        std::optional<std::string> mac_id;
        std::optional<int> codes[2];
        bool whole = true;
        ASSERT_TRUE(testing_support::eventually(
            [&] {
                for (int i = 0; i < 2; ++i)
                    if (!codes[i]) codes[i] = ended(pids[i]);
                if (auto f = app::read_state(read_file(home.data() / "state.json")); !f)
                    whole = false;
                else if (!f->mac_id.empty() && !mac_id)
                    mac_id = f->mac_id;
                else if (mac_id && f->mac_id != *mac_id)
                    whole = false;
                return mac_id && (codes[0] || codes[1]);
            },
            std::chrono::seconds(60)))
            << "round " << round;
        EXPECT_TRUE(whole) << "round " << round;
        ASSERT_FALSE(codes[0] && codes[1]) << "both ended in round " << round << ": "
                                          << read_file(home.root() / "log-0") << read_file(home.root() / "log-1");
        const int later = codes[0] ? 0 : 1, running = 1 - later;
        EXPECT_EQ(*codes[later], 0) << read_file(home.root() / ("log-" + std::to_string(later)));
        EXPECT_NE(read_file(home.root() / ("log-" + std::to_string(later))).find(instance::kBroughtForward),
                  std::string::npos);

        // The running copy quits as asked and saves its state on the way out.
        kill(pids[running], SIGTERM);
        std::optional<int> code;
        ASSERT_TRUE(testing_support::eventually([&] { return (code = ended(pids[running])).has_value(); },
                                                std::chrono::seconds(60)));
        EXPECT_EQ(*code, 0);
        auto f = app::read_state(read_file(home.data() / "state.json"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->mac_id, mac_id);
        ASSERT_EQ(f->projects.size(), 1u);
        ASSERT_EQ(f->projects[0].tabs.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f->projects[0].tabs[i].id, i + 1);
        for (const auto& e : fs::directory_iterator(home.data()))
            EXPECT_FALSE(e.path().filename().string().starts_with("state.json.tmp")) << e.path();
    }
}
