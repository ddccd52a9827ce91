#pragma once
// The git sync handle as the main struct holds it: idle, nothing watched, no thread. The checker
// comes with git sync.
namespace git_sync {

class GitSync {};

}  // namespace git_sync
