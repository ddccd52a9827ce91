#pragma once
// Environment edits for a child: start from the program's own variables, then
// apply removals and settings in the order they were given.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace process {

class Environment {
public:
    using NamePredicate = std::function<bool(std::string_view name)>;

    Environment& set(std::string name, std::string value);
    Environment& unset(std::string name);
    Environment& unset_if(NamePredicate matches);

    // NAME=value entries: `base` (nullptr: this program's environment) with the edits applied.
    std::vector<std::string> build(char* const* base = nullptr) const;

private:
    struct Edit {
        std::string name;
        std::string value;
        bool remove = false;
        NamePredicate matches;
    };
    std::vector<Edit> edits_;
};

// Value of NAME in a list of NAME=value entries; none when it is absent.
std::optional<std::string_view> variable(const std::vector<std::string>& env, std::string_view name);

}  // namespace process
