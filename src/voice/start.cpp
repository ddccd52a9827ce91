#include "voice/start.h"

#include "process/runner.h"

namespace voice {

std::unique_ptr<Call> start(std::uint64_t tab, const CallConfig&) {
    auto call = std::make_unique<Call>(tab);
    std::lock_guard lock(call->shared->mutex);
    call->shared->call.state = Failed{"Voice calls are not available in this build yet."};
    return call;
}

int mic_access() { return 0; }

void open_mic_settings() { process::start_detached(process::Command({"pavucontrol", "--tab=4"})); }

std::string instructions(const std::string& title, const std::string& project, const std::string& language,
                         const std::string& conversation) {
    std::string text = "You are on a voice call about the agent tab \"" + title + "\" of the project \"" + project +
                       "\". Speak " + language + ".";
    if (!conversation.empty()) text += "\n\nThe conversation so far:\n" + conversation;
    return text;
}

}  // namespace voice
