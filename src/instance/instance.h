#pragma once
// One running copy per data folder. The first start holds an advisory lock on
// <data folder>/instance.lock for its whole run and listens on <data folder>/instance.sock; a
// later start with the same folder asks that copy to bring its window forward and leaves
// without touching the state.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace instance {

inline constexpr std::string_view kAlreadyRunning = "Quillmesh is already running.";
inline constexpr std::string_view kBroughtForward = "Quillmesh is already running: its window was brought forward.";

// The lock and the listener of the running copy; both end with it.
class Running {
public:
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    friend struct Claimer;
    Running() = default;
    struct Listener;
    int lock_fd_ = -1;
    std::unique_ptr<Listener> listener_;
};

enum class Outcome {
    First,           // this run holds the folder (also when no lock could be taken at all)
    BroughtForward,  // another copy holds it and was asked to show its window
    AlreadyRunning,  // another copy holds it and did not answer
};

struct Claim {
    Outcome outcome = Outcome::First;
    std::unique_ptr<Running> running;  // with First, when the lock was taken
};

// Takes the data folder (making it when missing) or finds the copy that holds it. `show` is
// called on the listener's thread whenever a later start asks for the window. A copy that is
// starting or quitting may hold the lock without listening yet or any more: the claim keeps
// trying for `patience` before it gives up.
Claim claim(const std::filesystem::path& data_dir, std::function<void()> show,
            std::chrono::milliseconds patience = std::chrono::seconds(3));

}  // namespace instance
