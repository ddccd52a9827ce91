#pragma once
// Caption lines of a call and the texts a server error turns into.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "voice/call.h"

namespace voice {

// Continues the caller's open caption when it is among the three newest, else adds a new one.
// `done` replaces the text instead of appending to it.
void push_caption(CallShared& call, bool from_user, std::string_view text, bool done);
// The same under the shared lock.
void push_caption(Call::Shared& shared, bool from_user, std::string_view text, bool done);

// What the user sees for a server "error" event: its message, unless it is missing or quotes a
// key. Control characters are removed: the text goes to standard error and into the window.
std::string error_text(const nlohmann::json& event);

// The text without control characters (C0, DEL, C1); invalid UTF-8 becomes U+FFFD.
std::string without_controls(std::string_view text);

}  // namespace voice
