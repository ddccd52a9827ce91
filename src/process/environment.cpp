/*
 * Records a child's environment edits in a list and replays them only in build, over a copy of the
 * base entries. Each edit first removes every entry it matches; a set then appends its own entry,
 * so a later edit overrides an earlier one.
 */
#include "process/environment.h"

#include <unistd.h>

namespace process {

namespace {
// An entry without '=' is taken whole as its name.
std::string_view name_of(const std::string& entry) {
    auto eq = entry.find('=');
    return std::string_view(entry).substr(0, eq == std::string::npos ? entry.size() : eq);
}
}  // namespace

Environment& Environment::set(std::string name, std::string value) {
    edits_.push_back({std::move(name), std::move(value), false, {}});
    return *this;
}

Environment& Environment::unset(std::string name) {
    edits_.push_back({std::move(name), {}, true, {}});
    return *this;
}

Environment& Environment::unset_if(NamePredicate matches) {
    edits_.push_back({{}, {}, true, std::move(matches)});
    return *this;
}

std::vector<std::string> Environment::build(char* const* base) const {
    if (!base) base = environ;
    std::vector<std::string> env;
    for (char* const* p = base; p && *p; ++p) env.emplace_back(*p);
    for (const Edit& edit : edits_) {
        std::erase_if(env, [&](const std::string& entry) {
            auto name = name_of(entry);
            return edit.matches ? edit.matches(name) : name == edit.name;
        });
        // Removing before appending leaves one entry per set name: setting PATH twice keeps only
        // the second value, at the end.
        if (!edit.remove) env.push_back(edit.name + "=" + edit.value);
    }
    return env;
}

std::optional<std::string_view> variable(const std::vector<std::string>& env, std::string_view name) {
    for (const auto& entry : env)
        if (name_of(entry) == name && entry.size() > name.size())
            return std::string_view(entry).substr(name.size() + 1);
    return std::nullopt;
}

}  // namespace process
