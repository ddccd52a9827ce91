#pragma once
// Environment variables set for a scope, such as the knobs of the fake agents (tests/fixtures),
// put back as they were at its end.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct Knobs {
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    explicit Knobs(const std::vector<std::pair<std::string, std::string>>& knobs) {
        for (const auto& [name, value] : knobs) {
            const char* old = std::getenv(name.c_str());
            before.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~Knobs() {
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    Knobs(const Knobs&) = delete;
    Knobs& operator=(const Knobs&) = delete;
};

}  // namespace testing_support
