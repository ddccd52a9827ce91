#pragma once
// The updater handle the main struct holds: its state behind a mutex shared with the check and
// download threads, which end by themselves.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "update/site.h"
#include "update/updater_state.h"

namespace gui {
class Repaint;
}

namespace update {

// What the threads work with; tests give their own.
struct Config {
    Trust trust;
    std::string running_version;
    std::optional<std::filesystem::path> notes_folder;  // where whats-new.md is left; none: nowhere
    std::function<std::optional<std::filesystem::path>()> bundle;  // the running application folder

    // The configured site and key, this build's version, the program's own application folder.
    static Config system(std::optional<std::filesystem::path> notes_folder);
};

// Progress of a download: bytes over the release's size, at most 0.99; 0.5 when the size is
// unknown.
float download_progress(std::uint64_t bytes, std::uint64_t size);

class Updater {
public:
    Updater();  // the system's configuration without a notes folder
    explicit Updater(Config config);

    State get() const;
    void set(State state, const std::shared_ptr<gui::Repaint>& repaint = nullptr);

    // Starts a check unless one runs, a download runs, an update is ready or one is staged.
    bool check(std::shared_ptr<gui::Repaint> repaint);
    // Starts downloading and verifying the release, unless one is still being downloaded or an
    // update is staged.
    bool download(Release release, std::shared_ptr<gui::Repaint> repaint);

    // Takes the ready update for installation at exit: the state goes back to Idle and neither
    // check nor download runs any more, so nothing can replace the files the exit installs.
    std::optional<Ready> stage();
    bool staged() const;

    // Installs a staged update over the application folder it was downloaded for (the exit
    // hook). The error text when it fails; a restart that was asked for then starts the version
    // that is still in place, so the person is never left without the program.
    std::optional<std::string> install(const std::string& app_path, bool relaunch) const;
    const std::string& running_version() const { return config_->running_version; }

    struct Shared {
        mutable std::mutex mutex;
        State state = Idle{};
        bool staged = false;
        bool download_running = false;  // its thread owns the work folder until it ends
        std::shared_ptr<gui::Repaint> repaint;
        void set(State next);  // and asks for a repaint
        // A check's result, unless a download started meanwhile: its state is not replaced.
        void set_after_check(State next);
        void wake() const;
    };

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<const Config> config_;
};

// The bodies of the threads; they report only through the shared state.
void run_check(Updater::Shared& shared, const Config& config);
void run_download(Updater::Shared& shared, const Config& config, const Release& release);

}  // namespace update
