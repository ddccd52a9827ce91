#pragma once
// A real git repository in a temporary home, for the collector's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"
#include "support/temp_home.h"

namespace diff_testing {

// Single-quotes a word for the shell line that run_command runs.
inline std::string sh_quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class GitRepo {
public:
    explicit GitRepo(const std::string& name = "repo") : dir_(home_.root() / name) {
        testing_support::write_file(home_.home() / ".gitconfig",
                                    "[user]\n\tname = Test\n\temail = test@example.com\n"
                                    "[init]\n\tdefaultBranch = main\n[commit]\n\tgpgsign = false\n");
        std::filesystem::create_directories(dir_);
        git("init -q");
    }

    const std::filesystem::path& dir() const { return dir_; }
    std::string folder() const { return dir_.string(); }
    const testing_support::TempHome& home() const { return home_; }

    // Runs "git <args>" in the repository; the test fails when git does.
    std::string git(const std::string& args) const {
        auto r = testing_support::run_command("git -C " + sh_quote(dir_.string()) + " " + args + " 2>&1");
        EXPECT_EQ(r.exit_code, 0) << "git " << args << ": " << r.output;
        return r.output;
    }

    std::filesystem::path write(const std::string& path, const std::string& content) const {
        return testing_support::write_file(dir_ / path, content);
    }
    void commit_all(const std::string& message = "work") const {
        git("add -A");
        git("commit -q -m " + sh_quote(message));
    }

private:
    testing_support::TempHome home_;
    std::filesystem::path dir_;
};

}  // namespace diff_testing
