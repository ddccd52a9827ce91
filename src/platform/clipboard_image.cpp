/*
 * Decides whether the clipboard offers an image. It runs xclip for the clipboard's target list on
 * a detached thread and checks whether any output line starts with image/.
 */
#include "platform/clipboard_image.h"

#include <thread>

#include "process/runner.h"

namespace platform {

namespace {
constexpr uint64_t kTimeLimitMs = 700;
}  // namespace

bool targets_offer_image(std::string_view targets) {
    size_t pos = 0;
    while (pos < targets.size()) {
        size_t end = targets.find('\n', pos);
        if (end == std::string_view::npos) end = targets.size();
        std::string_view line = targets.substr(pos, end - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        // Only the line's start is compared, so an image type with any subtype counts.
        if (line.starts_with("image/")) return true;
        pos = end + 1;
    }
    return false;
}

void detect_clipboard_image(std::function<void(bool)> done) {
    // The callback moves into the detached thread, so done runs there after the caller has
    // returned.
    std::thread([done = std::move(done)] {
        process::Command command({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
        command.timeout_ms = kTimeLimitMs;
        // Output beyond 64 KiB is capped.
        command.output_cap = 64 * 1024;
        process::Result r = process::run(command);
        done(r.ok() && targets_offer_image(r.out));
    }).detach();
}

}  // namespace platform
