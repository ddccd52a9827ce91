#pragma once
// Keeps the machine from idle sleep while agents work: an inhibitor process held while wanted,
// tied to this program's life so it never outlives a crash.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "process/runner.h"

namespace keep_awake {

// `systemd-inhibit` holding an idle lock for as long as `tail` waits on this program's pid.
std::vector<std::string> inhibitor_command(int own_pid);

class KeepAwake {
public:
    explicit KeepAwake(std::vector<std::string> command) : command_(std::move(command)) {}
    ~KeepAwake();

    // Called every 30th frame with whether keeping awake is wanted now.
    void update(bool wanted, std::uint64_t now_ms);
    bool running() const { return child_ && child_->running(); }
    std::optional<pid_t> pid() const { return child_ ? std::optional<pid_t>(child_->pid()) : std::nullopt; }

    // An inhibitor that ends within this time of its start has failed (no login manager, no
    // permission): it is not started again before the back-off ends.
    static constexpr std::uint64_t kDiedAtOnceMs = 2'000;
    static constexpr std::uint64_t kBackOffMs = 60'000;

private:
    std::vector<std::string> command_;
    std::optional<process::Detached> child_;
    std::uint64_t started_ms_ = 0;
    std::uint64_t retry_after_ms_ = 0;
};

}  // namespace keep_awake
