#pragma once
// Fake agent tools, a fake npm and a registry on disk for the update tests. Everything lives in
// the temporary home; the login shell finds the fake npm through the home's .profile, since
// Debian's /etc/profile resets PATH.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "agents/agents.h"
#include "support/temp_home.h"

namespace agents_test {

namespace fs = std::filesystem;

// Sets SHELL for one test and puts the old value back.
class ShellVar {
public:
    explicit ShellVar(const char* value) {
        if (const char* old = std::getenv("SHELL")) old_ = old;
        if (value)
            setenv("SHELL", value, 1);
        else
            unsetenv("SHELL");
    }
    ~ShellVar() {
        if (old_)
            setenv("SHELL", old_->c_str(), 1);
        else
            unsetenv("SHELL");
    }

private:
    std::optional<std::string> old_;
};

inline fs::path executable(const fs::path& path, const std::string& body) {
    testing_support::write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

inline int lines_in(const fs::path& file) {
    std::string text = testing_support::read_file(file);
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// A fake tool and its state folder: "version" holds what --version prints (a missing file makes
// it fail), "hold" makes --version and update wait until it is removed, runs are counted in
// "version-runs" and "update-runs". `update_body` is what `update` does after counting.
struct FakeTool {
    fs::path state;
    fs::path program;

    FakeTool(const fs::path& script, const fs::path& state_dir, const std::string& label, const std::string& version,
             const std::string& update_body = "")
        : state(state_dir), program(script) {
        fs::create_directories(state);
        testing_support::write_file(state / "version", version + "\n");
        const std::string s = "'" + state.string() + "'";
        executable(script, "state=" + s +
                               "\n"
                               "while [ -e \"$state/hold\" ]; do sleep 0.01; done\n"
                               "case \"$1\" in\n"
                               "  --version) echo x >> \"$state/version-runs\"\n"
                               "    [ -e \"$state/version\" ] || exit 1\n"
                               "    echo \"$(cat \"$state/version\") (" +
                               label +
                               ")\" ;;\n"
                               "  update) echo x >> \"$state/update-runs\"\n" +
                               update_body + "\n ;;\nesac\n");
    }
    void hold() const { testing_support::write_file(state / "hold", ""); }
    void release() const { fs::remove(state / "hold"); }
    int version_runs() const { return lines_in(state / "version-runs"); }
    int update_runs() const { return lines_in(state / "update-runs"); }
};

// The registry's "latest" documents, served from files.
struct Registry {
    fs::path root;
    std::string url() const { return "file://" + root.string(); }
    void publish(std::size_t tool, const std::string& document) const {
        testing_support::write_file(root / std::string(agents::kTools[tool].npm_package) / "latest", document);
    }
    void withdraw(std::size_t tool) const {
        fs::remove(root / std::string(agents::kTools[tool].npm_package) / "latest");
    }
};

}  // namespace agents_test
