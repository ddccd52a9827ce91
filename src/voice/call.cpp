#include "voice/call.h"

namespace voice {

bool going(const CallState& state) {
    return std::holds_alternative<Connecting>(state) || std::holds_alternative<Live>(state) ||
           std::holds_alternative<WrappingUp>(state);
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
