/*
 * Builds curl command lines that share the same options, and runs small fetches that block. Every
 * fetch is limited to HTTPS, including redirects, and has a time limit. The process runner gets a
 * limit 5 s longer, so curl normally stops on its own first.
 */
#include "update/fetch.h"

namespace update {

process::Command curl_command(unsigned max_time_s, std::vector<std::string> args) {
    process::Command command({"curl", "-sfL", "--proto", "=https", "--max-time", std::to_string(max_time_s), "-A",
                              "Quillmesh-updater"});
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    // For example, 20 s gives 25000 ms and 900 s gives 905000 ms.
    command.timeout_ms = (std::uint64_t(max_time_s) + 5) * 1000;
    return command;
}

Fetched curl(const Site& site, std::vector<std::string> args) {
    process::Command command = curl_command(20, std::move(args));
    // Feeds, fingerprints and signatures are small; anything bigger is not one of them.
    command.output_cap = 1u << 20;
    command.kill_past_cap = true;
    process::Result result = process::run(command);
    if (result.start_error) return {std::nullopt, "could not run curl: " + result.start_error->text};
    // Output cut at the cap counts as a failed fetch, so partial bytes are never returned.
    if (!result.ok() || result.truncated) return {std::nullopt, site.host + " could not be reached"};
    return {std::move(result.out), ""};
}

}  // namespace update
