// How an update ended, in words for the settings page.
#include "agents/tools.h"
#include "platform/wording.h"
#include "update/version.h"
#include "utf8_text/utf8_text.h"

namespace agents {

namespace {

// Turns the end of an update into an UpdateState: final_state calls it Done when the last run
// exited cleanly and the version read after it is not older than the latest known, and otherwise
// Failed with a message. failure_message picks that message by searching the lowercased output for
// known phrases, the first match winning, and otherwise quotes the last non-empty line.
bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool has_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts)
        if (has(text, p)) return true;
    return false;
}

// For "a\n  b  \n\n" it returns "b"; empty or all-blank text gives an empty string.
std::string last_non_empty_line(std::string_view text) {
    std::string_view found;
    std::string_view rest = text;
    while (true) {
        std::size_t end = rest.find('\n');
        std::string_view line = utf8_text::trim(rest.substr(0, end));
        if (!line.empty()) found = line;
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return std::string(found);
}

}  // namespace

std::string failure_message(std::string_view output) {
    const std::string lower = utf8_text::to_lower(output);
    const std::string machine(platform::kMachineWord);
    // The tests run in order: output holding both "permission denied" and "timed out" reads as a
    // permissions problem.
    if (has(lower, "command not found") || (has(lower, "not found") && has(lower, "zsh")))
        return "It isn't installed on this " + machine + ".";
    if (has_any(lower, {"permission denied", "eacces"}))
        return "The " + machine + " didn't allow the update (permissions). Run the update in Terminal once.";
    if (has_any(lower, {"network", "could not resolve", "timed out", "enotfound"}))
        return "Couldn't reach the internet. Try again in a moment.";
    if (has(lower, "took too long")) return "The update took too long and was stopped. Try again.";
    // Taken from the original output, not the lowercased copy, so the quoted line keeps its case;
    // it is cut to 140 characters.
    std::string line = last_non_empty_line(output);
    if (line.empty()) return "The update didn't finish.";
    return "The update didn't finish: " + std::string(utf8_text::trim(utf8_text::first_chars(line, 140)));
}

UpdateState final_state(std::size_t tool, std::string_view program_name, const std::optional<std::string>& old_version,
                        const std::optional<std::string>& new_version, const std::optional<std::string>& latest,
                        const ShellResult& last) {
    using Kind = UpdateState::Kind;
    if (new_version && last.ok) {
        // An unknown latest version counts as up to date.
        if (!latest || !update::newer(*latest, *new_version)) {
            // The versions are compared as plain strings here.
            if (new_version != old_version)
                return {Kind::Done, "Updated to " + *new_version + ". Agents you start from now on use it."};
            return {Kind::Done, *new_version + " is the newest version."};
        }
        return {Kind::Failed, "The update ran, but the copy your tabs start is still " + *new_version + ". Your " +
                                  std::string(platform::kMachineWord) + " may have two copies of " +
                                  std::string(kTools[tool].name) + "; run " + std::string(program_name) +
                                  " update in a Terminal tab to see which."};
    }
    // Reached when no version could be read after the update or the last run exited non-zero.
    return {Kind::Failed, failure_message(last.output)};
}

}  // namespace agents
