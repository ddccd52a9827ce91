#pragma once
// This machine's id in the sync records. It names a file in the shared folder ("mac-<id>.json"),
// so only the forms the program makes are accepted: a UUID or plain hexadecimal digits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

bool valid_mac_id(std::string_view id);

// The saved id when it is valid; else a fresh UUID; else the time in lower-case hexadecimal.
std::string mac_id_for(std::string_view saved, const std::optional<std::string>& fresh_uuid, std::uint64_t now_ms);

}  // namespace app
