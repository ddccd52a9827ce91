// The real window, waiting for events with nobody at it: a folder the chooser returns is drawn as
// a project without a key or a pointer moving.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "support/fake_agents.h"
#include "support/temp_home.h"
#include "support/test_window.h"

namespace fs = std::filesystem;

namespace {

struct Seen {
    bool drawn = false;      // a frame started with the project in the list
    bool gave_up = false;    // the guard closed the window first
    gui::WindowImage image;  // that frame
};

// The program's main struct in the window; on its first frame it opens the folder chooser.
class Watch : public gui::App {
public:
    Watch(gui::CreationContext& cc, app::Services services, const std::string& chooser, Seen& seen,
          std::atomic<bool>& give_up)
        : window_(cc.window), seen_(seen), give_up_(give_up) {
        q_ = std::make_unique<app::Quillmesh>(cc, std::nullopt, std::move(services));
        q_->settings.claude_cmd = testing_support::fake_agent("claude").string();
        q_->action_services.folder_chooser = chooser;
    }
    void ui(ImGuiContext* ctx, gui::FrameInput& input) override {
        const bool shows = !q_->projects.empty();
        q_->ui(ctx, input);
        if (++frames_ == 1) q_->open_project_dialog();
        if (shows && !seen_.drawn) {
            seen_.drawn = true;
            window_->screenshot([this](gui::WindowImage image) {
                seen_.image = std::move(image);
                window_->close();
            });
        } else if (give_up_ && !seen_.drawn) {
            seen_.gave_up = true;
            window_->close();
        }
    }
    void housekeeping() override { q_->housekeeping(); }
    bool before_frame(ImGuiContext* ctx) override { return q_->before_frame(ctx); }
    gui::Color background() const override { return q_->background(); }
    void on_exit() override { q_->on_exit(); }

private:
    gui::Window* window_;
    Seen& seen_;
    std::atomic<bool>& give_up_;
    std::unique_ptr<app::Quillmesh> q_;
    int frames_ = 0;
};

}  // namespace

TEST(WakeupsWindow, AChosenFolderIsDrawnWithNoInput) {
    if (!testing_support::have_display()) GTEST_SKIP() << "no display (the test command runs these under Xvfb)";
    testing_support::TempHome home;
    const fs::path folder = home.root() / "site";
    fs::create_directories(folder);
    const fs::path chooser =
        testing_support::write_file(home.root() / "chooser", "#!/bin/sh\nprintf '%s\\n' '" + folder.string() + "'\n");
    fs::permissions(chooser, fs::perms::owner_all);

    app::Services services = app::Services::system();
    services.agent_tools.reset();
    services.start_workers = nullptr;
    services.git_checker = false;
    services.updates.reset();

    Seen seen;
    std::atomic<bool> give_up = false;
    std::shared_ptr<gui::Repaint> repaint;
    std::mutex mutex;
    std::condition_variable over;
    bool closed = false;
    // Only stops a window that never wakes; the check is whether the frame came by itself.
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (over.wait_for(lock, std::chrono::seconds(60), [&] { return closed; })) return;
        give_up = true;
        if (repaint) repaint->request();
    });
    gui::ShellResult r = testing_support::run_test_window(1000, 640, [&](gui::CreationContext& cc) {
        {
            std::lock_guard lock(mutex);
            repaint = cc.repaint;
        }
        return std::make_unique<Watch>(cc, std::move(services), chooser.string(), seen, give_up);
    });
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    over.notify_all();
    guard.join();
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_TRUE(seen.drawn);
    EXPECT_FALSE(seen.gave_up) << "the project waited for input";
    EXPECT_GT(seen.image.width, 0);
}
