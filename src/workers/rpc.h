#pragma once
// JSON-RPC over the workers server: what one request body is answered with. Housekeeping methods
// are answered here; a tool call is handed on and its answer wrapped as an MCP tool result.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "workers/call.h"

namespace workers {

struct Response {
    int status = 200;
    std::string body;
};

// What became of a tool call handed to the UI thread.
struct Handover {
    bool closing = false;          // the program no longer takes calls
    std::optional<Answer> answer;  // none: no answer in time
};
using HandOver = std::function<Handover(Call&&)>;
// The caller's "notifications/cancelled": it no longer waits for the request with this id.
using Cancelled = std::function<void(const nlohmann::json& request_id)>;

// Nesting deeper than this is refused like malformed JSON: copying or printing such a value
// would recurse far enough to overflow a thread's stack.
inline constexpr int kMaxJsonDepth = 64;

// The response to one request body from the tab `caller`, already admitted by its key.
Response answer_body(std::string_view body, std::uint64_t caller, const HandOver& hand_over,
                     const Cancelled& cancelled = {});

// Compact JSON with sorted keys; text that is not UTF-8 is replaced rather than refused.
std::string compact(const nlohmann::json& value);

}  // namespace workers
