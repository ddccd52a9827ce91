#pragma once
// Fetching from the release site with the curl program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "process/runner.h"
#include "update/site.h"

namespace update {

// curl with the options every fetch shares: "-sfL --proto =https --max-time <s> -A
// Quillmesh-updater" and then `args`. The runner kills its whole group a little after curl's own
// limit.
process::Command curl_command(unsigned max_time_s, std::vector<std::string> args);

// The bytes of a fetch, or the sentence why there are none.
struct Fetched {
    std::optional<std::string> bytes;
    std::string error;
};

// One fetch with a 20 s limit. Blocks: worker threads only.
Fetched curl(const Site& site, std::vector<std::string> args);

}  // namespace update
