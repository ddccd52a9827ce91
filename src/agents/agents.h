#pragma once
// The agent tools' versions and updates as the window sees them: a record per tool shared with
// the background threads that check versions and run updates.
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "agents/tools.h"

namespace gui {
class Repaint;
}

namespace agents {

struct Info {
    UpdateState state;
    std::optional<std::string> installed;
    std::optional<std::string> latest;
    bool latest_failed = false;  // the last check could not get the latest version
    bool operator==(const Info&) const = default;
};

// Where the latest versions come from and how long each step may take.
struct Config {
    std::string registry = "https://registry.npmjs.org";  // serves "/{package}/latest"
    std::string curl = "/usr/bin/curl";
    std::chrono::seconds fetch_limit{12};
    std::chrono::milliseconds lookup_limit = std::chrono::seconds(20);  // --version, command -v
    std::chrono::milliseconds update_limit = std::chrono::seconds(600);
    std::chrono::seconds check_every = std::chrono::hours(6);
};

// The latest published version of the tool's package; none when it cannot be had.
std::optional<std::string> fetch_latest(const Config& config, std::size_t tool);

class Agents {
public:
    using Clock = std::chrono::steady_clock;

    explicit Agents(Config config = {});

    // Starts a version check when none has run yet, when forced, or when the last one started
    // `check_every` ago; never two at once. Commands in tool order; a blank one means the tool's
    // own name.
    void tick(const std::shared_ptr<gui::Repaint>& repaint, Clock::time_point now, const std::string& claude_cmd,
              const std::string& codex_cmd, bool force);
    Info get(std::size_t tool) const;
    // A version check runs or a tool is updating.
    bool busy() const;
    // Some tool's latest version is newer than the installed one.
    bool any_update() const;
    // A version check has finished since start.
    bool check_done() const;
    // When the next check starts by itself; none before the first.
    std::optional<Clock::time_point> next_check() const;
    // Starts updating the tool unless it is updating already.
    void update(const std::shared_ptr<gui::Repaint>& repaint, std::size_t tool, const std::string& command);

    struct Shared;

private:
    // Shared with the threads, which may outlive this handle.
    std::shared_ptr<Shared> shared_;
    std::optional<Clock::time_point> last_check_;
};

}  // namespace agents
