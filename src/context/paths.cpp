/*
 * Works out where the agent keeps a project's sessions, checks ids before they are used as file
 * names or arguments, and shortens home-folder paths to "~". ascii_alnum serves both the
 * folder-name mapping and the id check.
 */
#include "context/context.h"
#include "platform/home_folder.h"
#include "utf8_text/utf8_text.h"

namespace context {

namespace {
bool ascii_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

std::optional<std::filesystem::path> sessions_dir(std::string_view project_folder) {
    auto home = platform::home_folder();
    if (!home) return std::nullopt;
    std::string name;
    for (std::size_t pos = 0; pos < project_folder.size();) {
        // Decoding first turns each character, even a multi-byte one, into a single "-":
        // "/home/ré" becomes "-home-r-".
        char32_t c = utf8_text::next(project_folder, pos);
        name += ascii_alnum(c) ? char(c) : '-';
    }
    return *home / ".claude" / "projects" / name;
}

bool session_safe(std::string_view id) {
    // An empty id, or one starting with "-", is rejected outright.
    if (id.empty() || id.front() == '-') return false;
    for (char c : id)
        if (!ascii_alnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

std::string without_home(std::string_view text) {
    auto home_path = platform::home_folder();
    if (!home_path) return std::string(text);
    std::string home = home_path->string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // "/" as home would turn every slash into "~".
    if (home.size() <= 1) return std::string(text);
    // "/home/me" must not shorten "/home/me2": the match has to end the name there.
    auto ends_name = [&](std::size_t at) {
        if (at >= text.size()) return true;
        unsigned char c = static_cast<unsigned char>(text[at]);
        // A name ends at the end of the text or at an ASCII character that is not a letter, digit,
        // "-", "_" or ".". With home "/home/me", "/home/me/x" becomes "~/x", while "/home/me.bak"
        // and "/home/me2" stay as they are.
        return c < 0x80 && !ascii_alnum(c) && c != '-' && c != '_' && c != '.';
    };
    std::string out;
    std::size_t pos = 0;
    while (true) {
        // A match that does not end a name is passed over, and the search moves on from the next
        // byte.
        std::size_t hit = text.find(home, pos);
        while (hit != std::string_view::npos && !ends_name(hit + home.size())) hit = text.find(home, hit + 1);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos)).append("~");
        // Scanning resumes after the replaced home path, so the text between matches is copied
        // once.
        pos = hit + home.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace context
