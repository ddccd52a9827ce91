#pragma once
// Background loads of the changes: a loader thread runs collect() and leaves its result in a
// slot that the window takes from on a later frame.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "diff/git.h"
#include "diff/rows.h"

namespace diff {

struct LoadResult {
    std::string folder;
    Mode mode = Mode::Uncommitted;
    Loaded loaded;
};

// Shared by the window and every loader; the newest stored result wins.
class ResultSlot {
public:
    void put(LoadResult result);
    std::optional<LoadResult> take();
    void clear();

private:
    std::mutex mutex_;
    std::optional<LoadResult> result_;
};

// The loader's whole work: collect, store (dropping a result still waiting), then wake the window.
void load_into(const std::string& folder, Mode mode, ResultSlot& slot, const std::function<void()>& wake,
               const GitOptions& options = {});

// Runs load_into on a thread of its own and returns at once. When no thread can be started the
// slot gets a result with a message instead, so the window never waits for nothing.
void start_load(std::string folder, Mode mode, std::shared_ptr<ResultSlot> slot, std::function<void()> wake,
                GitOptions options = {});

}  // namespace diff
