/*
 * Runs the updater's check and download on detached threads that share one state with the window
 * through Updater::Shared. Every state change takes the mutex, then asks for a repaint outside it.
 * The threads hold their own shared_ptr copies of the state and the configuration, so they can
 * finish after the Updater is gone. check and download claim the state under the same lock that
 * tests it.
 */
#include "update/updater.h"

#include <algorithm>
#include <thread>

#include "gui/repaint.h"
#include "update/bundle.h"
#include "update/fetch.h"
#include "update/release.h"
#include "update/version.h"

namespace update {

Config Config::system(std::optional<std::filesystem::path> notes_folder) {
    return Config{configured_trust(), std::string(kRunningVersion), std::move(notes_folder), [] { return own_bundle(); }};
}

float download_progress(std::uint64_t bytes, std::uint64_t size) {
    // An unknown size shows half the bar. Otherwise 50 of 200 bytes give 0.25, and the value never
    // passes 0.99, even when more bytes arrive than announced (300 of 200 give 0.99).
    if (size == 0) return 0.5f;
    return std::min(static_cast<float>(static_cast<double>(bytes) / static_cast<double>(size)), 0.99f);
}

void Updater::Shared::set(State next) {
    {
        std::lock_guard lock(mutex);
        state = std::move(next);
    }
    wake();
}

void Updater::Shared::set_after_check(State next) {
    {
        std::lock_guard lock(mutex);
        // A download started while the check ran has already replaced Checking, so the check's
        // late result is dropped.
        if (!std::holds_alternative<Checking>(state)) return;
        state = std::move(next);
    }
    wake();
}

void Updater::Shared::wake() const {
    std::shared_ptr<gui::Repaint> to_wake;
    {
        std::lock_guard lock(mutex);
        to_wake = repaint;
    }
    // request is called on a copy taken under the lock, after the lock is released.
    if (to_wake) to_wake->request();
}

Updater::Updater() : Updater(Config::system(std::nullopt)) {}

Updater::Updater(Config config)
    : shared_(std::make_shared<Shared>()), config_(std::make_shared<const Config>(std::move(config))) {}

State Updater::get() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

void Updater::set(State state, const std::shared_ptr<gui::Repaint>& repaint) {
    // A null repaint keeps the one stored before.
    if (repaint) {
        std::lock_guard lock(shared_->mutex);
        shared_->repaint = repaint;
    }
    shared_->set(std::move(state));
}

bool Updater::check(std::shared_ptr<gui::Repaint> repaint) {
    {
        std::lock_guard lock(shared_->mutex);
        const State& s = shared_->state;
        // The test and the change happen under one lock, so two calls in a row cannot both start a
        // thread.
        if (shared_->staged || std::holds_alternative<Checking>(s) || std::holds_alternative<Downloading>(s) ||
            std::holds_alternative<Ready>(s))
            return false;
        shared_->state = Checking{};
        if (repaint) shared_->repaint = std::move(repaint);
    }
    shared_->wake();
    std::thread([shared = shared_, config = config_] { run_check(*shared, *config); }).detach();
    return true;
}

bool Updater::download(Release release, std::shared_ptr<gui::Repaint> repaint) {
    {
        std::lock_guard lock(shared_->mutex);
        // Two downloads would share one work folder and delete each other's files.
        if (shared_->staged || shared_->download_running) return false;
        shared_->download_running = true;
        shared_->state = Downloading{release, 0};
        if (repaint) shared_->repaint = std::move(repaint);
    }
    shared_->wake();
    std::thread([shared = shared_, config = config_, release = std::move(release)] {
        run_download(*shared, *config, release);
    }).detach();
    return true;
}

std::optional<Ready> Updater::stage() {
    std::optional<Ready> ready;
    {
        std::lock_guard lock(shared_->mutex);
        auto* r = std::get_if<Ready>(&shared_->state);
        if (!r) return std::nullopt;
        ready = std::move(*r);
        shared_->staged = true;
        shared_->state = Idle{};
    }
    shared_->wake();
    return ready;
}

bool Updater::staged() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->staged;
}

std::optional<std::string> Updater::install(const std::string& app_path, bool relaunch) const {
    auto bundle = config_->bundle();
    if (!bundle) return std::string("not running from Quillmesh.app");
    auto error = install_over(*bundle, app_path, relaunch, config_->running_version);
    if (error && relaunch) update::relaunch(*bundle);
    return error;
}

void run_check(Updater::Shared& shared, const Config& config) {
    const Site& site = config.trust.site;
    Fetched feed = curl(site, {site.origin + "latest.json"});
    nlohmann::json json = nlohmann::json::value_t::discarded;
    // Parsing without exceptions leaves the value discarded on bad JSON, so a missing response and
    // an unreadable one give the same message.
    if (feed.bytes) json = nlohmann::json::parse(*feed.bytes, nullptr, false);
    if (json.is_discarded()) {
        shared.set_after_check(Failed{"Could not check for updates (no connection to " + site.host + ")."});
        return;
    }
    auto release = parse_release(json, site);
    // A feed whose release does not parse reports UpToDate, as does a version that is not newer
    // than the running one.
    if (release && newer(release->version, config.running_version))
        shared.set_after_check(Available{std::move(*release)});
    else
        shared.set_after_check(UpToDate{});
}

}  // namespace update
