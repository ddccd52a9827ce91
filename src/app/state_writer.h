#pragma once
// Puts state.json on disk away from the UI thread. A save copies the records on the UI thread and
// hands them here; turning them into text and flushing that to the disk (which can take tens of
// milliseconds on a busy disk) happens on this writer's thread. A state handed over while a write
// runs replaces any state still waiting, so the newest state is always the next one written.
// Other files the UI thread would otherwise flush itself (a call's transcript) are written here
// too, each once, in the order handed over. A state whose text is the one last written, and still
// on disk, is not written again: an idle program does not touch the disk every 20 s.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/save_file.h"

namespace app {

class StateWriter {
public:
    explicit StateWriter(std::filesystem::path dir);
    // Writes what is still waiting, then stops.
    ~StateWriter();
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // `on_failure` runs on the writer's thread when a state cannot be written for a new reason.
    void write(SaveFile state, std::function<void()> on_failure = {});
    // Runs `job` on the writer's thread; it must not touch what the UI thread owns.
    void later(std::function<void()> job);
    // Returns once everything handed over so far is on disk (or has failed).
    void flush();
    // Why the last state written did not reach the disk, once per new reason: none while saves
    // succeed or the reason was already taken.
    std::optional<std::string> take_failure();

private:
    void run();

    std::filesystem::path dir_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<SaveFile> waiting_;
    std::deque<std::function<void()>> jobs_;
    std::function<void()> on_failure_;
    std::string failure_;  // of the last state written; empty when it was written
    std::string written_;  // the text last stored; empty when unknown (none yet, or a failure)
    bool failure_told_ = true;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;  // started with the first write
};

}  // namespace app
