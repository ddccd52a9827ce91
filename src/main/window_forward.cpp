/*
 * Hands a bring-forward request from another thread to the window, which acts on it before each
 * frame's input.
 */
#include "main/window_forward.h"

namespace entry {

void ForwardRequests::ask() {
    // Set before locking, so a later attach sees it and requests the repaint itself.
    wanted_ = true;
    std::lock_guard lock(mutex_);
    if (auto r = repaint_.lock()) r->request();
}

void ForwardRequests::attach(std::shared_ptr<gui::Repaint> repaint) {
    std::lock_guard lock(mutex_);
    repaint_ = repaint;
    if (wanted_ && repaint) repaint->request();
}

void ForwardingApp::raw_input_hook(ImGuiContext* ctx, gui::FrameInput& input) {
    if (requests_->take() && window_) {
        window_->show();
        window_->restore();
        window_->focus();
    }
    inner_->raw_input_hook(ctx, input);
}

}  // namespace entry
