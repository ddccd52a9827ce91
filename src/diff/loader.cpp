/*
 * Moves a collected diff from a detached worker thread to the window through a mutex-guarded slot.
 * The worker collects, stores the result with put, then calls wake; the window later calls take,
 * which empties the slot. A put replaces any result not yet taken.
 */
#include "diff/loader.h"

#include <system_error>
#include <thread>

#include "diff/collect.h"

namespace diff {

void ResultSlot::put(LoadResult result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

std::optional<LoadResult> ResultSlot::take() {
    std::lock_guard lock(mutex_);
    // Moving out of an optional leaves it engaged, so the reset is what empties the slot.
    std::optional<LoadResult> out = std::move(result_);
    result_.reset();
    return out;
}

void ResultSlot::clear() {
    std::lock_guard lock(mutex_);
    result_.reset();
}

void load_into(const std::string& folder, Mode mode, ResultSlot& slot, const std::function<void()>& wake,
               const GitOptions& options) {
    Loaded loaded = collect(folder, mode, options);
    slot.put(LoadResult{folder, mode, std::move(loaded)});
    if (wake) wake();
}

void start_load(std::string folder, Mode mode, std::shared_ptr<ResultSlot> slot, std::function<void()> wake,
                GitOptions options) {
    try {
        // Every value is captured by copy, and the shared_ptr keeps the slot alive for a thread
        // that finishes after the caller has let go.
        std::thread([folder, mode, slot, wake, options] { load_into(folder, mode, *slot, wake, options); }).detach();
    } catch (const std::system_error&) {
        Loaded loaded;
        loaded.message = "Couldn't start reading the changes. Try again in a moment.";
        slot->put(LoadResult{std::move(folder), mode, std::move(loaded)});
        if (wake) wake();
    }
}

}  // namespace diff
