#pragma once
// A floating window that follows one sub-agent's transcript: whether it still works, how many
// steps it took, and the steps one label each. Opened from the sidebar; never saved.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "gui/color.h"
#include "subagents/step.h"
#include "theme/theme.h"

namespace app {

// How one step is shown: its text, size, and the theme colour it is drawn in.
struct StepLine {
    enum class Role { Accent, Dim, Red, Text };
    std::string text;
    float size = 12.5f;
    Role role = Role::Text;
    bool operator==(const StepLine&) const = default;
};

struct SubWindow {
    std::string description;  // the title
    std::string type;
    std::filesystem::path path;  // the transcript
    std::vector<subagents::Step> steps;
    std::optional<Instant> last_check;
    std::uint64_t mtime = 0;      // the transcript's time when `steps` were read
    std::vector<StepLine> lines;  // `steps` as shown, made when they change

    // Takes the steps read at the transcript's time `at`.
    void show(std::vector<subagents::Step> read, std::uint64_t at);
};

// A task longer than this many characters is cut.
inline constexpr std::size_t kTaskChars = 600;
// A transcript touched this recently (ms) belongs to a sub-agent still at work.
inline constexpr std::uint64_t kWorkingMs = 60'000;

StepLine step_line(const subagents::Step& step);
// The transcript was written less than a minute before now (ms since the epoch); never read: no.
bool subwindow_working(std::uint64_t mtime, std::uint64_t now_ms);
// "general-purpose · working · 3 steps".
std::string subwindow_header(const SubWindow& w, bool working);
gui::Color step_color(const theme::Theme& t, StepLine::Role role);

}  // namespace app
