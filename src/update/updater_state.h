#pragma once
// What the updater knows, as the windows and the Updates page read it every frame.
#include <cstdint>
#include <string>
#include <variant>

namespace update {

struct Release {
    std::string version;
    std::string notes;
    std::string zip_url;
    std::string sha_url;
    std::string page_url;
    std::uint64_t size = 0;  // 0: unknown
    bool operator==(const Release&) const = default;
};

struct Idle {};
struct Checking {};
struct UpToDate {};
struct Available {
    Release release;
};
struct Downloading {
    Release release;
    float progress = 0;  // 0 to 0.99
};
struct Ready {
    Release release;
    std::string app_path;  // the verified new application
};
struct Failed {
    std::string message;  // shown to the person
};
using State = std::variant<Idle, Checking, UpToDate, Available, Downloading, Ready, Failed>;

}  // namespace update
