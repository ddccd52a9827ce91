/*
 * Puts time-zone conversion behind Zone on top of the C library's localtime_r and mktime.
 * SystemZone uses the process's zone as it stands. NamedZone sets TZ to its own zone, runs one
 * conversion and restores TZ, holding the same mutex as SystemZone so no conversion sees another's
 * TZ. named_zone matches a name against the zone files part by part, ignoring case, and builds the
 * NamedZone from the names as spelled on disk.
 */
#include "limits/zone.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace limits {

namespace {

// The C library reads the zone from TZ; a named zone swaps it for one conversion.
std::mutex& tz_mutex() {
    // A function-local static, so it exists before its first use from any caller.
    static std::mutex m;
    return m;
}

class SystemZone : public Zone {
public:
    std::tm local(std::time_t t) const override {
        std::lock_guard lock(tz_mutex());
        std::tm out{};
        localtime_r(&t, &out);
        return out;
    }
    std::time_t make(std::tm fields) const override {
        std::lock_guard lock(tz_mutex());
        return mktime(&fields);
    }
};

class NamedZone : public Zone {
public:
    // The leading ':' tells the C library the rest names a zone file, not a rule string.
    explicit NamedZone(std::string name) : name_(":" + std::move(name)) {}
    std::tm local(std::time_t t) const override {
        std::tm out{};
        in_zone([&] { localtime_r(&t, &out); });
        return out;
    }
    std::time_t make(std::tm fields) const override {
        std::time_t t = -1;
        in_zone([&] { t = mktime(&fields); });
        return t;
    }

private:
    template <class F>
    void in_zone(F&& f) const {
        std::lock_guard lock(tz_mutex());
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        const char* old = getenv("TZ");
        std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", name_.c_str(), 1);
        tzset();
        f();
        // TZ is put back, or removed when it was unset, and tzset is called again so later
        // conversions use the restored zone.
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string name_;
};

std::string zone_folder() {
    const char* dir = getenv("TZDIR");
    // TZDIR when set and non-empty, otherwise the usual zoneinfo folder.
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// Finds `part` in `dir` without regard to case; empty when absent.
std::string entry_named(const std::string& dir, std::string_view part) {
    // Gives the first entry of the same length that matches ignoring case, or empty when the
    // folder cannot be opened or nothing matches.
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        std::string_view name(e->d_name);
        if (name.size() == part.size() && strncasecmp(e->d_name, part.data(), part.size()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

const Zone& system_zone() {
    static SystemZone zone;
    return zone;
}

std::unique_ptr<Zone> named_zone(std::string_view name) {
    // Area/City names only: letters, digits, "_", "-", "+" and "/" between parts.
    if (name.empty() || name.size() > 64) return nullptr;
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' || c == '/')) return nullptr;
    std::string path = zone_folder(), real;
    size_t start = 0;
    // Each '/'-separated part is looked up in the folder found so far. A leading, trailing or
    // doubled '/' makes an empty part, which matches no entry, so the result is null. For
    // "europe/berlin", real becomes "Europe/Berlin".
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string part = entry_named(path, name.substr(start, end - start));
        if (part.empty() || part == "." || part == "..") return nullptr;
        path += "/" + part;
        real += (real.empty() ? "" : "/") + part;
        start = end + 1;
    }
    struct stat st {};
    // Must name a regular file, so an area such as "europe" alone gives null.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<NamedZone>(real);
}

}  // namespace limits
