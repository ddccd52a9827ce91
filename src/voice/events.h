#pragma once
// The client events a call sends, built as JSON values (keys in byte order when written).
#include <string>

#include <nlohmann/json.hpp>

namespace voice {

struct CallConfig;

// The one paragraph that asks the model for the written summary at hang-up.
const std::string& hang_up_prompt();

nlohmann::json session_update_event(const CallConfig& config);
// The hang-up prompt as a user message, and the text-only answer it asks for.
nlohmann::json wrap_up_item_event();
nlohmann::json wrap_up_response_event();

}  // namespace voice
