#pragma once
// The running copy's answer to a second start: its window comes forward on the next frame.
#include <atomic>
#include <memory>
#include <mutex>

#include "gui/repaint.h"
#include "gui/shell.h"

namespace entry {

// Shared between the instance listener's thread and the window.
class ForwardRequests {
public:
    // Any thread: asks the window to come forward and wakes it.
    void ask();
    // The window, once it has its repaint scheduler.
    void attach(std::shared_ptr<gui::Repaint> repaint);
    // The UI thread: whether a request arrived since the last call.
    bool take() { return wanted_.exchange(false); }

private:
    std::atomic<bool> wanted_{false};
    std::mutex mutex_;
    std::weak_ptr<gui::Repaint> repaint_;
};

// The program's app with one more duty before each frame: answering those requests.
class ForwardingApp : public gui::App {
public:
    ForwardingApp(std::unique_ptr<gui::App> inner, gui::Window* window, std::shared_ptr<ForwardRequests> requests)
        : inner_(std::move(inner)), window_(window), requests_(std::move(requests)) {}

    void raw_input_hook(ImGuiContext* ctx, gui::FrameInput& input) override;
    void keys_between_frames(ImGuiContext* ctx, gui::FrameInput& input) override {
        inner_->keys_between_frames(ctx, input);
    }
    void ui(ImGuiContext* ctx, gui::FrameInput& input) override { inner_->ui(ctx, input); }
    void housekeeping() override { inner_->housekeeping(); }
    void on_close_request() override { inner_->on_close_request(); }
    void on_exit() override { inner_->on_exit(); }
    int exit_code() const override { return inner_->exit_code(); }
    bool before_frame(ImGuiContext* ctx) override { return inner_->before_frame(ctx); }
    gui::Color background() const override { return inner_->background(); }

private:
    std::unique_ptr<gui::App> inner_;
    gui::Window* window_;
    std::shared_ptr<ForwardRequests> requests_;
};

}  // namespace entry
