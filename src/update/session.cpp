/*
 * Keeps the window's side of updating: when to check, which dialog to show, and what the user's
 * choices do. follow is meant to run each frame against the updater's state. It tracks a restart
 * the user asked for, a download that has left sight, and the offer being installed. window and
 * choose read that same data to pick a dialog and act on a choice. They return Effects, asking the
 * caller to save settings, quit or show a notice.
 */
#include "update/session.h"

#include <cstdio>

namespace update {

bool check_due(bool enabled, bool screenshot, std::optional<Instant> last, Instant now) {
    if (!enabled || screenshot) return false;
    // Strictly greater: exactly one period after the last check is not yet due.
    return !last || now - *last > kCheckEvery;
}

bool Session::check_when_due(Updater& updater, Instant now, bool enabled, bool screenshot,
                             const std::shared_ptr<gui::Repaint>& repaint) {
    if (!check_due(enabled, screenshot, last_update_check, now)) return false;
    last_update_check = now;
    updater.check(repaint);
    return true;
}

std::optional<Instant> Session::next_check(bool enabled, bool screenshot) const {
    if (!enabled || screenshot || !last_update_check) return std::nullopt;
    // Due once more than the period has passed.
    return *last_update_check + kCheckEvery + std::chrono::milliseconds(1);
}

namespace {

// Takes the ready update for the exit hook; the window closes with the updater back at Idle.
bool stage(Session& s, Updater& updater, bool relaunch) {
    auto ready = updater.stage();
    if (!ready) return false;
    s.staged_update = Staged{ready->app_path, relaunch};
    // Marks the version as put off, so no offer for it appears again in this session.
    s.update_later = ready->release.version;
    return true;
}

}  // namespace

Effects Session::follow(Updater& updater) {
    Effects effects;
    const State state = updater.get();
    // Set by install_now. It ends in a restart once the download is Ready, and is dropped if the
    // updater instead stops at Idle, UpToDate or Failed.
    if (restart_when_ready) {
        if (std::holds_alternative<Ready>(state)) {
            // Cleared only after staging has worked; otherwise the next frame tries again.
            if (stage(*this, updater, true)) {
                restart_when_ready = false;
                effects.save = effects.quit = true;
            }
        } else if (std::holds_alternative<Idle>(state) || std::holds_alternative<UpToDate>(state) ||
                   std::holds_alternative<Failed>(state)) {
            restart_when_ready = false;
        }
    }
    // A download the window no longer shows must not end without a word.
    if (std::holds_alternative<Downloading>(state)) {
        download_seen = true;
    } else if (download_seen) {
        download_seen = false;
        // The window's own download fails in the window.
        if (const auto* failed = std::get_if<Failed>(&state); failed && !installing)
            effects.notice = "The update stopped: " + failed->message;
    }
    // Failed keeps the installing offer so it can be shown again; any other state ends it.
    if (!std::holds_alternative<Downloading>(state) && !std::holds_alternative<Failed>(state)) installing.reset();
    // A hidden window stays hidden only while the state is the one it was hidden in.
    if (hidden_in && *hidden_in != state.index()) hidden_in.reset();
    return effects;
}

Window Session::window(const State& state, const std::string& skipped_version, bool quit_dialog) const {
    // The order decides: What's New comes first, then the quit dialog and a hidden state, then
    // offers.
    if (whats_new) return Window::WhatsNew;
    if (quit_dialog || hidden_in == state.index()) return Window::None;
    if (const Release* offer = offered(state))
        return offer->version == skipped_version || offer->version == update_later ? Window::None : Window::Offer;
    if (std::holds_alternative<Downloading>(state) || std::holds_alternative<Ready>(state)) return Window::Offer;
    return Window::None;
}

const Release* Session::offered(const State& state) const {
    if (const auto* a = std::get_if<Available>(&state)) return &a->release;
    // A failed install the window started shows the offer again, so the user can retry.
    if (std::holds_alternative<Failed>(state) && installing) return &*installing;
    return nullptr;
}

Effects Session::choose(Updater& updater, const State& state, Choice choice, std::string& skipped_version,
                        const std::shared_ptr<gui::Repaint>& repaint) {
    Effects effects;
    const Release* offer = offered(state);
    switch (choice) {
        case Choice::None:
            break;
        case Choice::Later:
            if (offer) update_later = offer->version;
            break;
        case Choice::Skip:
            if (offer) {
                skipped_version = offer->version;
                effects.save = true;
            }
            break;
        case Choice::InstallNow:
            if (offer) {
                Release release = *offer;
                // installing is set only when the updater accepts the download.
                if (updater.download(release, repaint)) installing = std::move(release);
            }
            break;
        case Choice::Hide:
            if (std::holds_alternative<Downloading>(state)) {
                hidden_in = state.index();
                // Clearing installing lets follow report the end of this download as a notice.
                installing.reset();  // out of sight: its end comes as a notice
                effects.notice = "The update keeps downloading. Settings, Updates shows how far it is.";
            }
            break;
        case Choice::RestartNow:
            if (std::holds_alternative<Ready>(state) && stage(*this, updater, true)) effects.save = effects.quit = true;
            break;
        case Choice::WhenIQuit:
            if (std::holds_alternative<Ready>(state) && stage(*this, updater, false))
                effects.notice = "The update installs when you quit Quillmesh.";
            break;
    }
    return effects;
}

void Session::check_now(Updater& updater, Instant now, std::string& skipped_version,
                        const std::shared_ptr<gui::Repaint>& repaint) {
    // An explicit check clears Later and Skip, so a version that was put aside can be offered
    // again.
    update_later.reset();
    skipped_version.clear();
    last_update_check = now;
    updater.check(repaint);
}

void Session::install_now(Updater& updater, const Release& release, std::string& skipped_version,
                          const std::shared_ptr<gui::Repaint>& repaint) {
    // follow restarts once the download is Ready, even if download() refused here because one is
    // already running.
    restart_when_ready = true;
    skipped_version.clear();
    updater.download(release, repaint);
}

namespace {

// For example, 1 gives "1 open tab" and 3 gives "3 open tabs".
std::string tabs(std::size_t n) { return std::to_string(n) + " open tab" + (n == 1 ? "" : "s"); }

}  // namespace

std::string offer_title(const Release& release) { return "Quillmesh " + release.version + " is available"; }

std::string ready_sentence(std::size_t open_tabs) {
    if (open_tabs == 0) return "Ready. Quillmesh restarts to finish.";
    return "Ready. Quillmesh restarts to finish; your " + tabs(open_tabs) + " reopen with their conversations.";
}

std::string restart_sentence(std::size_t open_tabs) {
    // An empty sentence when no tabs are open, so there is nothing to say about reopening them.
    if (open_tabs == 0) return {};
    return "Quillmesh restarts to finish. Your " + tabs(open_tabs) + " come back with their conversations.";
}

StateLine state_line(const State& state) {
    struct Line {
        StateLine operator()(const Idle&) const { return {}; }
        StateLine operator()(const Checking&) const { return {"Checking\u2026", Tone::Dim}; }
        StateLine operator()(const UpToDate&) const { return {"You have the newest version.", Tone::Green}; }
        StateLine operator()(const Available& a) const {
            return {"Quillmesh " + a.release.version + " is available.", Tone::Gold};
        }
        StateLine operator()(const Downloading& d) const {
            char percent[16];
            // "%.0f" rounds, so 0.42 gives "42%" and 0.999 gives "100%". The buffer is plenty for
            // any value from 0 to 1.
            std::snprintf(percent, sizeof percent, "%.0f%%", double(d.progress) * 100.0);
            return {"Downloading " + d.release.version + "\u2026 " + percent, Tone::Dim};
        }
        StateLine operator()(const Ready& r) const {
            return {r.release.version + " is ready and installs when Quillmesh restarts.", Tone::Green};
        }
        StateLine operator()(const Failed& f) const { return {f.message, Tone::Orange}; }
    };
    return std::visit(Line{}, state);
}

std::string install_failed_sentence(const std::string& error, std::string_view running_version) {
    return "The update could not be installed (" + error + "). This is still Quillmesh " +
           std::string(running_version) + ".";
}

}  // namespace update
