#pragma once
// Project folders as they travel between machines: a folder inside the home folder is written
// "~" plus the rest, so that each machine reads it back under its own home.
#include <string>

namespace cloud_sync {

// The path with a leading home folder written as "~" (only when the path is the home folder or
// continues with "/" after it); unchanged otherwise or without a home folder.
std::string to_portable(const std::string& path);
// A leading "~" replaced by the home folder; unchanged otherwise or without a home folder.
std::string from_portable(const std::string& path);

// The same with the home folder given (empty: none).
std::string to_portable(const std::string& path, const std::string& home);
std::string from_portable(const std::string& path, const std::string& home);

// A stored path another machine may send: "~", "~/…" or absolute, with no ".." part and no
// control character. Such paths become clone destinations, so nothing else is taken.
bool is_acceptable_stored_path(const std::string& stored);

}  // namespace cloud_sync
