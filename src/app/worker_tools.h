#pragma once
// What the worker tools read of a tab's transcript, and the start requests that wait for the
// person's approval.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/tab.h"
#include "workers/call.h"

namespace app {

// A start_worker call waiting for the approval dialog; title and task are trimmed already.
struct WorkerRequest {
    workers::Call call;
    std::string title;
    std::string task;
};

// The person's answer in the approval dialog.
enum class AskChoice : std::uint8_t { DontAllow = 0, Allow = 1, AllowAll = 2 };

// The text of the last "text" step of the tab's Claude transcript in `sessions_folder`; empty
// when the tab has no session, the folder is unknown or there is no such step.
std::string worker_reply(const std::optional<std::filesystem::path>& sessions_folder, const Tab& tab);

}  // namespace app
