// Sub-agent windows over whole frames: opened from the sidebar row and its menu, following a
// real transcript in the temporary home as it grows, several at once, and closed by their button.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/app_frames.h"
#include "support/eventually.h"
#include "support/file_times.h"
#include "support/session_records.h"

using app::TabKind;
using gui::PointerButton;
using namespace std::chrono_literals;
using testing_support::assistant_record;
using testing_support::user_record;

namespace {

// The first sub-agent row of a project with one Claude tab, as the sidebar test finds it.
constexpr float kRowX = 100;
constexpr float kListTop = 64;

struct SubAgentWindows : ::testing::Test, testing_support::AppFrames {
    std::filesystem::path dir = home.home() / ".claude" / "projects" / "-site" / "s1" / "subagents";

    SubAgentWindows() { std::filesystem::create_directories(dir); }

    std::filesystem::path transcript(const std::string& name, const std::vector<std::string>& records) {
        auto path = dir / (name + ".jsonl");
        std::ofstream out(path, std::ios::app);
        for (const std::string& r : records) out << r << "\n";
        return path;
    }
    void set_mtime(const std::filesystem::path& path, std::uint64_t ms) { testing_support::set_mtime_ms(path, ms); }

    // A second later, then frames until the window's steps reach `count` (parsed on a thread).
    bool steps_reach(std::size_t window, std::size_t count) {
        return testing_support::eventually([&] {
            app.clock.advance(1001ms);
            frames(1);
            return q->subagent_windows.size() > window && q->subagent_windows[window].steps.size() == count;
        });
    }
    ImGuiWindow* window_of(const std::filesystem::path& path) {
        return ImGui::FindWindowByName(("###subagent" + path.string()).c_str());
    }
    void open(const std::string& description, const std::filesystem::path& path) {
        app::SidebarRequests r;
        r.open_subagent = app::SubAgentRef{description, "general-purpose", path};
        q->run_sidebar_requests(r);
    }
    // A tab with one running sub-agent on this transcript, listed in the sidebar.
    float sidebar_row(const std::filesystem::path& path) {
        app::Project& p = project_with({TabKind::Claude}, "site");
        subagents::SubAgent a;
        a.description = "Review retry logic";
        a.agent_type = "general-purpose";
        a.running = true;
        a.modified_ms = app.clock.ms;
        a.transcript = path;
        p.tabs[0].subagents = {a};
        frames(2);
        const float sp = ImGui::GetStyle().ItemSpacing.y;
        return kListTop + 28 + sp + 22 + sp + 10;
    }
};

const std::string kTask = user_record(R"("Check the retry logic of the webhook")", true);
const std::string kRead =
    assistant_record(R"([{"type":"tool_use","id":"t1","name":"Read","input":{"file_path":"/w/webhook.ts"}}])", true);
const std::string kSaid = assistant_record(R"([{"type":"text","text":"The retries look right."}])", true);

}  // namespace

TEST_F(SubAgentWindows, AClickOnTheRowOpensTheWindowWithTheTranscriptsSteps) {
    auto path = transcript("agent-a", {kTask, kRead});
    const float y = sidebar_row(path);
    click(kRowX, y);
    ASSERT_EQ(q->subagent_windows.size(), 1u);
    EXPECT_EQ(q->subagent_windows[0].description, "Review retry logic");
    EXPECT_EQ(q->subagent_windows[0].type, "general-purpose");
    ASSERT_TRUE(steps_reach(0, 2));
    const app::SubWindow& w = q->subagent_windows[0];
    EXPECT_EQ(w.steps[0].kind, "task");
    EXPECT_EQ(w.lines[1].text.rfind("▸ ", 0), 0u);
    EXPECT_EQ(w.mtime, subagents::mtime_ms(path));
    ImGuiWindow* win = window_of(path);
    ASSERT_TRUE(win);
    EXPECT_TRUE(win->Active);
    EXPECT_EQ(win->Size.x, 520);
    EXPECT_EQ(win->Size.y, 420);
}

TEST_F(SubAgentWindows, WatchItInTheRowsMenuOpensTheWindowOnce) {
    auto path = transcript("agent-a", {kTask});
    const float y = sidebar_row(path);
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    for (int i = 0; i < 2; ++i) {
        click(kRowX, y, PointerButton::Secondary);
        click(kRowX + pad.x + 10, y + pad.y + 8);
    }
    ASSERT_EQ(q->subagent_windows.size(), 1u);
    EXPECT_EQ(q->subagent_windows[0].path, path);
}

TEST_F(SubAgentWindows, FollowsTheTranscriptOnceASecond) {
    auto path = transcript("agent-a", {kTask});
    const std::uint64_t written = app.clock.ms - 59'000;
    set_mtime(path, written);
    open("Review", path);
    ASSERT_TRUE(steps_reach(0, 1));
    EXPECT_EQ(q->subagent_windows[0].mtime, written);
    // Read when written 59 s before; a second or more later it is quiet by the clock alone.
    EXPECT_FALSE(app::subwindow_working(q->subagent_windows[0].mtime, app.clock.ms));
    transcript("agent-a", {kRead, kSaid});
    set_mtime(path, app.clock.ms - 1'000);
    // Within the second since the last look nothing is read, whatever the file holds.
    frames(3);
    EXPECT_EQ(q->subagent_windows[0].steps.size(), 1u);
    ASSERT_TRUE(steps_reach(0, 3));
    EXPECT_EQ(q->subagent_windows[0].steps[2], (subagents::Step{"text", "The retries look right."}));
    EXPECT_TRUE(app::subwindow_working(q->subagent_windows[0].mtime, app.clock.ms));

    // A transcript that goes away leaves an empty, quiet window that keeps looking.
    std::filesystem::remove(path);
    ASSERT_TRUE(steps_reach(0, 0));
    EXPECT_EQ(q->subagent_windows[0].mtime, 0u);
    transcript("agent-a", {kTask});
    ASSERT_TRUE(steps_reach(0, 1));
}

TEST_F(SubAgentWindows, AMissingTranscriptShowsQuietAndNoSteps) {
    open("Ghost", dir / "never.jsonl");
    frames(2);
    app.clock.advance(1500ms);
    frames(2);
    ASSERT_EQ(q->subagent_windows.size(), 1u);
    EXPECT_TRUE(q->subagent_windows[0].steps.empty());
    EXPECT_EQ(app::subwindow_header(q->subagent_windows[0], false), "general-purpose · quiet · 0 steps");
    EXPECT_TRUE(window_of(dir / "never.jsonl"));
}

TEST_F(SubAgentWindows, ClosingTheFirstOfThreeKeepsTheOthersAsTheyWere) {
    std::vector<std::filesystem::path> paths;
    for (const char* name : {"agent-a", "agent-b", "agent-c"}) {
        paths.push_back(transcript(name, {kTask, kSaid}));
        open(name, paths.back());
    }
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(steps_reach(i, 2));
    ImGuiWindow* first = window_of(paths[0]);
    ImGuiWindow* second = window_of(paths[1]);
    ImGuiWindow* third = window_of(paths[2]);
    ASSERT_TRUE(first && second && third);
    // Each in a place of its own.
    EXPECT_NE(first->Pos.x, second->Pos.x);
    EXPECT_NE(second->Pos.y, third->Pos.y);
    const ImVec2 second_pos = second->Pos, third_pos = third->Pos;

    // The close button sits at the right end of the first window's title bar, which the
    // others, further down, leave free.
    const ImRect bar = first->TitleBarRect();
    const float fs = ImGui::GetFontSize();
    click(bar.Max.x - fs / 2, bar.Min.y + ImGui::GetStyle().FramePadding.y + fs / 2);
    ASSERT_EQ(q->subagent_windows.size(), 2u);
    EXPECT_EQ(q->subagent_windows[0].path, paths[1]);
    EXPECT_EQ(q->subagent_windows[1].path, paths[2]);
    EXPECT_EQ(q->subagent_windows[0].steps.size(), 2u);
    EXPECT_EQ(q->subagent_windows[1].steps.size(), 2u);
    frames(2);
    EXPECT_FALSE(first->Active);
    EXPECT_EQ(window_of(paths[1])->Pos.x, second_pos.x);
    EXPECT_EQ(window_of(paths[2])->Pos.y, third_pos.y);

    // Opened again, the same sub-agent is one window more.
    open("agent-a", paths[0]);
    frames(1);
    EXPECT_EQ(q->subagent_windows.size(), 3u);
}
