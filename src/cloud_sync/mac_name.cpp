/*
 * Names this computer for its sync record: the PRETTY_HOSTNAME value of a machine-info file when
 * that yields text, else the system host name, else a fixed fallback. The helpers below find that
 * line and unquote its value.
 */
#include "cloud_sync/mac_name.h"

#include <unistd.h>

#include <climits>
#include <sstream>
#include <string_view>

#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace cloud_sync {

namespace {

// machine-info is an environment-style file: KEY=value, the value optionally quoted the way a
// shell would quote it.
std::string unquote(std::string_view v) {
    // Single-quoted values are taken as they stand; otherwise a backslash keeps the next character
    // literally, so "a\"b" gives a"b, and a lone trailing backslash is kept.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        out += v[i];
    }
    return out;
}

std::string pretty_hostname(const std::string& path) {
    // Unreadable text becomes empty, so no line matches; the first matching line decides even when
    // its value is empty, leaving mac_name_from to fall back.
    std::istringstream in(safe_file::read_whole(path, 64 * 1024).value_or(""));
    std::string line;
    constexpr std::string_view kKey = "PRETTY_HOSTNAME=";
    while (std::getline(in, line)) {
        if (!line.starts_with(kKey)) continue;
        std::string value = utf8_text::to_valid(unquote(utf8_text::trim(std::string_view(line).substr(kKey.size()))));
        return std::string(utf8_text::trim(value));
    }
    return {};
}

}  // namespace

std::string mac_name_from(const std::string& machine_info_path, const std::string& host_name) {
    if (auto pretty = pretty_hostname(machine_info_path); !pretty.empty()) return pretty;
    std::string host = utf8_text::to_valid(host_name);
    if (auto trimmed = utf8_text::trim(host); !trimmed.empty()) return std::string(trimmed);
    return "This computer";
}

std::string mac_name() {
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return mac_name_from("/etc/machine-info", host);
}

}  // namespace cloud_sync
