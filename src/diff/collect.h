#pragma once
// Collects a project's changes for one mode: git's diff parsed into files and rows, plus the
// untracked files, as one result. Runs git several times: call it from a worker thread.
#include <string>

#include "diff/git.h"
#include "diff/rows.h"

namespace diff {

// The base when the repository has no commit yet.
inline constexpr const char* kEmptyTree = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";

inline constexpr std::size_t kMaxUntracked = 300;
inline constexpr std::size_t kMaxUntrackedBytes = 1048576;
inline constexpr std::size_t kBinaryProbeBytes = 8000;

// What the window says of a project whose folder is gone.
std::string missing_folder_message(const std::string& folder);

// Never fails: a failure comes back as a result with `message` set, no files, signature 0.
Loaded collect(const std::string& folder, Mode mode, const GitOptions& options = {});

}  // namespace diff
