#pragma once
// The updater handle as the main struct holds it: its state behind a mutex shared with its
// threads. Checking and downloading come with the updater.
#include <cstdint>
#include <mutex>
#include <string>
#include <variant>

namespace update {

struct Release {
    std::string version;
    std::string notes;
    std::string zip_url;
    std::string sha_url;
    std::string page_url;
    std::uint64_t size = 0;
    bool operator==(const Release&) const = default;
};

struct Idle {};
struct Checking {};
struct UpToDate {};
struct Available {
    Release release;
};
struct Downloading {
    Release release;
    float progress = 0;
};
struct Ready {
    Release release;
    std::string app_path;
};
struct Failed {
    std::string message;
};
using State = std::variant<Idle, Checking, UpToDate, Available, Downloading, Ready, Failed>;

class Updater {
public:
    State get() const {
        std::lock_guard lock(mutex_);
        return state_;
    }
    void set(State state) {
        std::lock_guard lock(mutex_);
        state_ = std::move(state);
    }

private:
    mutable std::mutex mutex_;
    State state_ = Idle{};
};

}  // namespace update
