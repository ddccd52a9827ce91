/*
 * Turns the argument list into a single decision for main, and supplies the help text, the version
 * line and the screenshot size read from the environment. read_command_line returns as soon as an
 * argument settles the outcome, so arguments after it are never looked at. refuse builds the
 * message that main prints to standard error.
 */
#include "main/args.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "update/version.h"

namespace entry {

namespace {

// Wraps the reason in the program's prefix and a pointer to --help; the screenshot path stays
// empty, so a refusal starts nothing.
CommandLine refuse(const std::string& why) {
    return {CommandLine::Ask::Refuse, "quillmesh: " + why + "\nTry 'quillmesh --help'.\n", std::nullopt};
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    // Starts at 1 to skip the program's own name; a lone "-" and any argument not starting with
    // '-' match no branch and are ignored.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--screenshot") {
            // An empty next argument counts as missing, so "--screenshot ''" is refused rather
            // than taken as a nameless file.
            if (i + 1 == args.size() || args[i + 1].empty()) return refuse("option --screenshot needs a file");
            // A later --screenshot still consumes its value but leaves the first path in place.
            if (!line.screenshot) line.screenshot = args[i + 1];
            ++i;
        } else if (a == "--help" || a == "-h") {
            return {CommandLine::Ask::Help, {}, std::nullopt};
        } else if (a == "--version") {
            return {CommandLine::Ask::Version, {}, std::nullopt};
        } else if (a.size() > 1 && a[0] == '-') {
            return refuse("unknown option " + a);
        }
    }
    return line;
}

std::string usage() {
    return R"(Usage: quillmesh [--screenshot FILE]
Runs command-line AI coding agents and shells side by side in terminal tabs, by project.

Options:
  --screenshot FILE  draw the demo window once, save it as a PNG and quit (reads and writes no data)
  -h, --help         show this help and quit
  --version          show the version and quit

Environment:
  QUILLMESH_DATA_DIR      the data folder (default $XDG_DATA_HOME/Quillmesh, ~/.local/share/Quillmesh)
  QUILLMESH_SHOT_SIZE     the window size of a screenshot, e.g. 800x500 (at least 760x480)
  QUILLMESH_CALL_DEMO     the demo call's state in a screenshot: connecting, wrapping up, ended,
                          failed or no sound
  OPENAI_API_KEY          the key for voice calls when the keyring holds none
  QUILLMESH_NPM_REGISTRY  where the versions of claude and codex are checked
                          (default https://registry.npmjs.org)
  QUILLMESH_UPDATE_SITE   a release site on this machine to take updates from (loopback only)
  QUILLMESH_UPDATE_KEY    the public key (PEM file) that site's releases are signed with
  CURL_CA_BUNDLE          the certificate that site's self-made certificate is checked against
)";
}

std::string version_line() { return "Quillmesh " + std::string(update::kRunningVersion) + "\n"; }

// Example: with a 760x480 minimum, "800x500" gives (800, 500), "600x400" gives (760, 480), and
// "800x", "x500", "800x500px" or "-1x500" give none.
std::optional<std::pair<int, int>> screenshot_size(const char* text, int min_width, int min_height) {
    if (!text) return std::nullopt;
    std::string_view s(text);
    std::size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    auto [we, wec] = std::from_chars(s.data(), s.data() + x, w);
    auto [he, hec] = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
    // from_chars stops at the first character it cannot use, so each end pointer must land exactly
    // on the 'x' or on the end of the text; trailing text is rejected.
    if (wec != std::errc() || hec != std::errc() || we != s.data() + x || he != s.data() + s.size())
        return std::nullopt;
    constexpr int kLargest = 8192;
    // The 8192 cap and the positivity check come before the minimum is applied.
    if (w <= 0 || h <= 0 || w > kLargest || h > kLargest) return std::nullopt;
    return std::pair(std::max(w, min_width), std::max(h, min_height));
}

}  // namespace entry
