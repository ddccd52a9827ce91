#include <cstdlib>

#include "codex/codex.h"
#include "platform/home_folder.h"

namespace codex {

std::optional<std::filesystem::path> home() {
    // An empty CODEX_HOME would mean the working folder; the tool itself falls back to ~/.codex.
    if (const char* env = std::getenv("CODEX_HOME"); env && *env) return std::filesystem::path(env);
    auto user_home = platform::home_folder();
    if (!user_home) return std::nullopt;
    return *user_home / ".codex";
}

bool safe(std::string_view text) {
    if (text.empty() || text.front() == '-') return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace codex
