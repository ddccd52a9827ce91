#pragma once
// SIGTERM, SIGINT and SIGHUP close the window like a quit (the state is saved on the way out)
// instead of ending the process with unsaved work. They are caught, not blocked: a blocked signal
// stays blocked in every process that a thread of ours, or a library on it, starts without
// resetting the mask, and such a helper then ignores everything but SIGKILL.
#include <atomic>
#include <memory>
#include <mutex>

namespace gui {

class Repaint;

// Catches the quit signals from here on, but for those the program was started ignoring; call it
// first in main, before any thread starts. A process forked from this one that has not yet
// replaced itself gets their default action.
void catch_quit_signals();

// Hears the quit signals that catch_quit_signals caught, those sent before included; without it
// they keep their default action and it hears nothing.
struct QuitWatch {
    std::atomic<bool> got{false};

    static std::shared_ptr<QuitWatch> start();
    // Asks `repaint` for a frame when a signal comes, or at once when one came already.
    void attach(std::shared_ptr<Repaint> repaint);

private:
    std::mutex mutex_;
    std::shared_ptr<Repaint> repaint_;
};

}  // namespace gui
