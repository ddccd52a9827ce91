#pragma once
// The main struct: owns every project, tab, setting, cache and window flag, and the handles of
// all background work. Its methods live in one file per concern (startup.cpp, frame.cpp,
// screenshot.cpp, ...).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gui/fonts.h"
#include "gui/shell.h"

namespace app {

// Screenshot mode's job: where the picture goes and whether it was taken.
struct ScreenshotJob {
    std::string path;
    bool requested = false;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> failed = std::make_shared<std::atomic<bool>>(false);
};

class Quillmesh : public gui::App {
public:
    Quillmesh(gui::CreationContext& cc, std::optional<std::string> screenshot_path);
    ~Quillmesh() override;

    // gui::App
    void raw_input_hook(ImGuiContext* ctx, gui::FrameInput& input) override;
    void ui(ImGuiContext* ctx, gui::FrameInput& input) override;
    void on_exit() override;
    int exit_code() const override;
    bool before_frame(ImGuiContext* ctx) override;

    bool screenshot_mode() const { return screenshot_.has_value(); }
    std::uint64_t frame() const { return frame_; }

private:
    // screenshot.cpp
    void one_time_state();
    void capture_step();

    gui::Window* window_ = nullptr;
    std::shared_ptr<gui::Repaint> repaint_;
    std::uint64_t frame_ = 0;
    std::optional<ScreenshotJob> screenshot_;

    // The font set last installed, compared each frame with what the settings ask for.
    gui::FontRequest fonts_installed_;
    gui::FontRequest fonts_wanted_;
};

}  // namespace app
