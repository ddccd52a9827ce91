#include "voice/call.h"

#include <chrono>

#include "echo/voice_io.h"
#include "voice/audio_backend.h"

namespace voice {

bool going(const CallState& state) {
    return std::holds_alternative<Connecting>(state) || std::holds_alternative<Live>(state) ||
           std::holds_alternative<WrappingUp>(state);
}

Call::Call(std::uint64_t tab) : tab(tab), shared(std::make_shared<Shared>()) {}

Call::~Call() {
    echo_io.reset();
    mic.reset();
    speaker.reset();
    std::unique_lock lock(shared->mutex);
    shared->dropped = true;
    if (!thread.joinable()) return;
    const bool done = shared->thread_end.wait_for(lock, std::chrono::seconds(2), [&] { return shared->thread_done; });
    lock.unlock();
    // The thread holds its own references to everything it touches, so letting a stuck one go is
    // safe; it ends at its next pass.
    if (done)
        thread.join();
    else
        thread.detach();
}

CallState Call::state() const {
    std::lock_guard lock(shared->mutex);
    return shared->call.state;
}

void Call::send(Cmd cmd) {
    std::lock_guard lock(shared->mutex);
    if (going(shared->call.state)) shared->commands.push_back(cmd);
}

void Call::toggle_mute() {
    std::lock_guard lock(shared->mutex);
    shared->call.muted = !shared->call.muted;
}

}  // namespace voice
