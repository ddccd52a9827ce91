#include "app/state_writer.h"

#include <cstdio>

#include "app/state_store.h"
#include "safe_file/safe_file.h"

namespace app {

StateWriter::StateWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}

StateWriter::~StateWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void StateWriter::write(SaveFile state, std::function<void()> on_failure) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(state);
        on_failure_ = std::move(on_failure);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void StateWriter::later(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void StateWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && jobs_.empty() && !busy_; });
}

std::optional<std::string> StateWriter::take_failure() {
    std::lock_guard lock(mutex_);
    if (failure_told_) return std::nullopt;
    failure_told_ = true;
    return failure_;
}

void StateWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return waiting_ || !jobs_.empty() || stop_; });
        if (!waiting_ && jobs_.empty()) return;  // stopping with nothing left to write
        std::function<void()> job;
        std::optional<SaveFile> state;
        if (!jobs_.empty()) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        } else {
            state = std::move(waiting_);
            waiting_.reset();
        }
        busy_ = true;
        lock.unlock();
        std::string why;  // stays empty when the state is stored
        if (job) {
            try {
                job();
            } catch (...) {
                // Out of memory on one file: the writer goes on with the next.
            }
        } else {
            std::string text = write_state(*state);
            // The file is read back only when nothing changed on our side: one removed or edited
            // behind our back is written again.
            const bool on_disk = !written_.empty() && text == written_ &&
                                 safe_file::read_whole(dir_ / "state.json", kStateFileCap) == text;
            if (!on_disk) written_ = store_state(dir_, text, &why) ? std::move(text) : std::string();
        }
        lock.lock();
        // Said once per reason, not at every save while it lasts.
        if (state && why != failure_) {
            failure_ = why;
            failure_told_ = why.empty();
            if (!why.empty()) {
                std::fprintf(stderr, "[state] not saved: %s\n", why.c_str());
                if (on_failure_) on_failure_();
            }
        }
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace app
