/*
 * Hands release notes and install errors from one run to the next through files in a folder. Both
 * takers read through take_text, which deletes a file only once it reads as valid UTF-8; a file
 * that read_whole rejects, or that is not UTF-8, stays where it is.
 */
#include "update/whats_new.h"

#include <fstream>

#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace update {

namespace {

// Release notes and an error sentence are a few kilobytes.
constexpr std::size_t kMaxTextBytes = 1u << 20;

// The whole text of a file that reads as UTF-8, which is then deleted.
std::optional<std::string> take_text(const std::filesystem::path& path) {
    std::optional<std::string> read = safe_file::read_whole(path, kMaxTextBytes);
    if (!read) return std::nullopt;
    std::string text = std::move(*read);
    // Valid UTF-8 passes through to_valid unchanged, while an invalid byte becomes U+FFFD, so the
    // comparison fails and the file is kept.
    if (utf8_text::to_valid(text) != text) return std::nullopt;
    std::error_code ec;
    // A removal error goes into ec and is ignored, so the text is returned even when the file
    // stays.
    std::filesystem::remove(path, ec);
    return text;
}

constexpr const char* kInstallFailure = "update-failed.txt";

}  // namespace

std::optional<WhatsNew> take_whats_new(const std::filesystem::path& folder, std::string_view running_version) {
    auto taken = take_text(folder / "whats-new.md");
    if (!taken) return std::nullopt;
    const std::string& text = *taken;

    auto newline = text.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    std::string_view first = std::string_view(text).substr(0, newline);
    std::string_view rest = std::string_view(text).substr(newline + 1);
    // Notes written for "1.4" are rejected when the running version is "1.5", though the file is
    // already deleted.
    if (utf8_text::trim(first) != running_version) return std::nullopt;
    return WhatsNew{std::string(running_version), std::string(utf8_text::trim(rest))};
}

void leave_install_failure(const std::filesystem::path& folder, const std::string& error) {
    // A failure to open the temporary stream writes nothing and reports nothing.
    std::ofstream(folder / kInstallFailure, std::ios::binary | std::ios::trunc) << error;
}

std::optional<std::string> take_install_failure(const std::filesystem::path& folder) {
    auto text = take_text(folder / kInstallFailure);
    if (!text) return std::nullopt;
    std::string error(utf8_text::trim(*text));
    // A file holding only white space gives no notice, although it has been deleted.
    if (error.empty()) return std::nullopt;
    return error;
}

}  // namespace update
