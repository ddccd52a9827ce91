#pragma once
// What the reader thread waits on: the pty's output, edge-triggered, so waiting never asks the
// pty whether it holds output (an empty pty first waits for the kernel to finish moving what the
// child wrote); room for input, only while some waits; and the terminal's own wake-ups.
namespace term {

class PtyWatch {
public:
    struct Ready {
        bool output = false;  // new output arrived (or the other side is gone)
        bool hangup = false;  // the other side is gone: read until the end, however little comes
        bool room = false;    // the pty takes input again (reported only while asked)
        bool woken = false;   // the wake-up descriptor was signalled (and is drained)
        bool failed = false;
    };

    PtyWatch(int master, int wake_fd);
    ~PtyWatch();
    PtyWatch(const PtyWatch&) = delete;
    PtyWatch& operator=(const PtyWatch&) = delete;

    // False when the watch could not be set up; errno then says why.
    bool ok() const { return fd_ >= 0; }
    // Also report when the pty takes input again.
    void want_room(bool room);
    // Waits up to `timeout_ms` (-1: no limit). An interrupted wait reports nothing.
    Ready wait(int timeout_ms);

private:
    int master_, wake_fd_, fd_;
    bool room_ = false;
};

}  // namespace term
