/*
 * Runs the inhibitor while it is wanted. update stops it when it is no longer wanted and restarts
 * one that ended. It backs off for kBackOffMs after a failed start or a child that died within
 * kDiedAtOnceMs.
 */
#include "keep_awake/keep_awake.h"

namespace keep_awake {

std::vector<std::string> inhibitor_command(int own_pid) {
    return {"systemd-inhibit",
            "--what=idle",
            "--who=Quillmesh",
            "--why=Agents are working",
            "--mode=block",
            "tail",
            "--pid=" + std::to_string(own_pid),
            "-f",
            "/dev/null"};
}

KeepAwake::~KeepAwake() {
    if (child_) child_->stop();
}

void KeepAwake::update(bool wanted, std::uint64_t now_ms) {
    if (child_ && !wanted) {
        child_->stop();
        child_.reset();
        return;
    }
    if (!wanted) return;
    if (child_ && child_->running()) return;
    if (child_) {
        // It ended on its own: start it again, unless it could not even get going.
        if (now_ms - started_ms_ < kDiedAtOnceMs) retry_after_ms_ = now_ms + kBackOffMs;
        child_.reset();
    }
    if (now_ms < retry_after_ms_) return;
    process::Command command;
    command.argv = command_;
    child_ = process::start_detached(command);
    started_ms_ = now_ms;
    if (!child_) retry_after_ms_ = now_ms + kBackOffMs;
}

}  // namespace keep_awake
