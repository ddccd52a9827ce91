#pragma once
// The updater's steps in the window, written once: the automatic check, which update window the
// frame shows, what each choice in it and on the Updates page does, and what the run remembers of
// them. Nothing here is saved; `skipped_version` and `update_check` are settings.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "update/updater.h"
#include "update/whats_new.h"

namespace gui {
class Repaint;
}

namespace update {

using Instant = std::chrono::steady_clock::time_point;

// The automatic check comes at most this often.
inline constexpr std::chrono::seconds kCheckEvery{21'600};

// Whether the automatic check is due: switched on, not a screenshot, and no check in this run yet
// or the last one more than six hours ago.
bool check_due(bool enabled, bool screenshot, std::optional<Instant> last, Instant now);

// A verified update that the exit hook installs.
struct Staged {
    std::string app_path;
    bool relaunch = false;
    bool operator==(const Staged&) const = default;
};

enum class Window { None, WhatsNew, Offer };

enum class Choice { None, Later, Skip, InstallNow, Hide, RestartNow, WhenIQuit };

// What the frame does after a step: save the state, quit at once (the quit question is not
// asked), show a notice.
struct Effects {
    bool save = false;
    bool quit = false;
    std::optional<std::string> notice;
    bool operator==(const Effects&) const = default;
};

struct Session {
    std::optional<Instant> last_update_check;
    std::optional<std::string> update_later;  // the offer put off for this run
    std::optional<Staged> staged_update;
    bool restart_when_ready = false;
    std::optional<WhatsNew> whats_new;
    // The state the window was hidden in ("Hide" during a download); it comes back with the next.
    std::optional<std::size_t> hidden_in;
    bool download_seen = false;  // a download ran at the last look, so its end is told
    // The release whose download "Install now" in the window started, until the download ends
    // other than failed: a failure is told in the window, with the offer, where it was asked for.
    std::optional<Release> installing;

    // Starts the automatic check when it is due.
    bool check_when_due(Updater& updater, Instant now, bool enabled, bool screenshot,
                        const std::shared_ptr<gui::Repaint>& repaint);
    // When the automatic check is due next; none when it is off or has not run yet.
    std::optional<Instant> next_check(bool enabled, bool screenshot) const;
    // Each frame before the windows: a restart asked for goes ahead once the update is ready, and
    // a download that failed is told.
    Effects follow(Updater& updater);
    Window window(const State& state, const std::string& skipped_version, bool quit_dialog) const;
    // The release the window offers in this state: the available one, or the one whose download
    // from the window failed; none otherwise.
    const Release* offered(const State& state) const;
    // A choice in the update window, made on the state it was drawn for.
    Effects choose(Updater& updater, const State& state, Choice choice, std::string& skipped_version,
                   const std::shared_ptr<gui::Repaint>& repaint);

    // The Updates page.
    void check_now(Updater& updater, Instant now, std::string& skipped_version,
                   const std::shared_ptr<gui::Repaint>& repaint);
    void install_now(Updater& updater, const Release& release, std::string& skipped_version,
                     const std::shared_ptr<gui::Repaint>& repaint);
    void restart_to_install() { restart_when_ready = true; }
};

// Screenshot mode's QUILLMESH_UPDATE_DEMO: "whatsnew" fills the notes to show once; "checking",
// "uptodate", "downloading", "ready", "failed" and "staged" put the updater in that state; any
// other value offers 0.3.0. A form ending in "-page" keeps the update window away, so the Updates
// page shows.
void demo(Updater& updater, Session& session, std::string_view form, const std::string& notes,
          std::string_view running_version);

// What the windows and the Updates page say.
std::string offer_title(const Release& release);
// The ready window's line: how many open tabs come back.
std::string ready_sentence(std::size_t open_tabs);
// The Updates page's line under its install button; empty without open tabs.
std::string restart_sentence(std::size_t open_tabs);

enum class Tone { Dim, Green, Gold, Orange };
struct StateLine {
    std::string text;  // empty: no line
    Tone tone = Tone::Dim;
    bool operator==(const StateLine&) const = default;
};
StateLine state_line(const State& state);

// The notice and the page's message when the install at the last quit failed.
std::string install_failed_sentence(const std::string& error, std::string_view running_version);

}  // namespace update
