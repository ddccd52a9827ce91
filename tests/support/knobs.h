#pragma once
// Environment variables set for a scope, such as the knobs of the fake agents (tests/fixtures),
// unset again at its end.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct Knobs {
    std::vector<std::string> names;
    explicit Knobs(const std::vector<std::pair<std::string, std::string>>& knobs) {
        for (const auto& [name, value] : knobs) {
            setenv(name.c_str(), value.c_str(), 1);
            names.push_back(name);
        }
    }
    ~Knobs() {
        for (const auto& name : names) unsetenv(name.c_str());
    }
    Knobs(const Knobs&) = delete;
    Knobs& operator=(const Knobs&) = delete;
};

}  // namespace testing_support
