// A sub-agent window as the real window paints it over the demo scene, its steps read from a real
// transcript: probed for the header's colour and each kind of step in its own colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/quillmesh.h"
#include "support/screenshot_runner.h"
#include "support/session_records.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

// The window's first place, as the frame puts a first window.
constexpr float kLeft = 260, kTop = 80, kWidth = 520, kHeight = 420;

}  // namespace

TEST(SubAgentWindowOnScreen, StepsInTheirColours) {
    if (!have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    TempHome home;
    const auto transcript = home.home() / ".claude" / "agent-a.jsonl";
    {
        std::filesystem::create_directories(transcript.parent_path());
        std::ofstream out(transcript);
        out << user_record(R"("Check the retry logic of the payment webhook and report what breaks")", true) << "\n"
            << assistant_record(
                   R"([{"type":"tool_use","id":"t1","name":"Read","input":{"file_path":"/w/src/api/webhook.ts"}}])",
                   true)
            << "\n"
            << user_record(R"([{"type":"tool_result","tool_use_id":"t1","is_error":true,"content":"no such file"}])",
                           true)
            << "\n"
            << assistant_record(R"([{"type":"text","text":"The retries back off correctly; one test is missing."}])",
                                true)
            << "\n";
    }
    const auto out = home.root() / "subagent.png";
    setenv("QUILLMESH_SHOT_FRAMES", "5", 1);
    gui::ShellResult result = run_test_window(1440, 900, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> {
        app::Services s = app::Services::system();
        s.agent_tools.reset();
        s.start_workers = nullptr;
        auto q = std::make_unique<app::Quillmesh>(cc, out.string(), std::move(s));
        // The step cache has read the transcript already (as for a chat view of it), so the
        // first frame shows its steps.
        std::function<void()> parse;
        app::cached_transcript(q->step_cache, nullptr, transcript, app::system_clock(), std::chrono::milliseconds(0),
                               [&](std::function<void()> job) {
                                   parse = std::move(job);
                                   return true;
                               });
        if (parse) parse();
        app::SubWindow& w = q->subagent_windows.emplace_back();
        w.description = "Review retry logic";
        w.type = "general-purpose";
        w.path = transcript;
        return q;
    });
    unsetenv("QUILLMESH_SHOT_FRAMES");
    ASSERT_FALSE(result.error) << *result.error;
    std::error_code ignored;
    std::filesystem::copy_file(out, "/tmp/quillmesh-subagent.png", std::filesystem::copy_options::overwrite_existing,
                               ignored);
    auto img = load_png(out);
    ASSERT_TRUE(img);

    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    // Pixels of a colour in the 12 rows around a line's middle, left in the window, where every
    // line's text is: small text is mostly edges, so a few pixels say it.
    auto some = [&](float middle, gui::Color c) {
        return img->share_near(int(kLeft + 6), int(kTop + middle - 6), int(kLeft + 130), int(kTop + middle + 6),
                               rgba(c), 40);
    };
    // Top to bottom: the header in the working colour (just written), the task in the accent
    // colour, the tool call dim, the failed step red, the agent's text in the text colour.
    const struct {
        float middle;
        gui::Color color;
    } lines[] = {{31, t.working}, {52, t.accent}, {70, t.text_dim}, {88, t.red}, {108, t.text}};
    for (const auto& line : lines) {
        EXPECT_GT(some(line.middle, line.color), 0.002) << line.middle;
        // A line above it holds none of its colour.
        EXPECT_EQ(some(line.middle - 12, line.color), 0) << line.middle;
    }
    // Below the steps the window's own face, down to its bottom edge.
    EXPECT_GT(img->share_near(int(kLeft + 20), int(kTop + 200), int(kLeft + kWidth - 20), int(kTop + kHeight - 20),
                              rgba(t.surface), 2),
              0.98);
}
