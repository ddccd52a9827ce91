#pragma once
// Whether a git remote address may be written into the records the user's other machines read.
#include <string_view>

namespace cloud_sync {

// https:// without a user part, git@ or ssh://; never with white space or control characters.
bool is_shareable_url(std::string_view address);

}  // namespace cloud_sync
