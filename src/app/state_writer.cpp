#include "app/state_writer.h"

#include "app/state_store.h"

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

void StateWriter::write(SaveFile state) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(state);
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
        if (job) {
            try {
                job();
            } catch (...) {
                // Out of memory on one file: the writer goes on with the next.
            }
        } else
            store_state(dir_, write_state(*state));
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace app
