#pragma once
// A bare repository standing in for GitHub and clones of it, in a temporary home, with a clock
// the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "git_sync/git_sync.h"
#include "support/eventually.h"
#include "support/run_command.h"
#include "support/temp_home.h"

namespace git_sync {
inline void PrintTo(const RunResult& r, std::ostream* os) {
    *os << "{" << r.folder << ", " << r.message << ", " << (r.ok ? "ok" : "failed") << "}";
}
}  // namespace git_sync

namespace git_sync_testing {

inline std::string sh_quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The address the dialogs see; git in the temporary home reads it as the bare repository.
inline const std::string kAddress = "https://github.example/demo/site.git";

struct Repos {
    testing_support::TempHome home;
    std::filesystem::path origin = home.root() / "origin.git";
    std::string clock_text = "09:05";
    git_sync::Instant now = git_sync::Instant(std::chrono::hours(1000));

    Repos() {
        testing_support::write_file(home.home() / ".gitconfig",
                                    "[user]\n\tname = Test\n\temail = test@example.com\n"
                                    "[init]\n\tdefaultBranch = main\n[commit]\n\tgpgsign = false\n"
                                    "[url \"" +
                                        origin.string() + "\"]\n\tinsteadOf = " + kAddress + "\n");
        sh("git init -q --bare " + sh_quote(origin.string()));
        std::filesystem::path seed = home.root() / "seed";
        sh("git clone -q " + sh_quote(origin.string()) + " " + sh_quote(seed.string()));
        testing_support::write_file(seed / "README", "one\n");
        in(seed, "add -A");
        in(seed, "commit -q -m first");
        in(seed, "push -q origin main");
    }

    git_sync::Clock clock() {
        return {[this] { return now; }, [this] { return clock_text; }};
    }
    void advance(std::chrono::seconds s) { now += s; }

    std::string sh(const std::string& line) {
        auto r = testing_support::run_command(line + " 2>&1");
        EXPECT_EQ(r.exit_code, 0) << line << ": " << r.output;
        return r.output;
    }
    std::string in(const std::filesystem::path& dir, const std::string& args) {
        return sh("git -C " + sh_quote(dir.string()) + " " + args);
    }
    // A clone of the origin, linked to it.
    std::string clone(const std::string& name) {
        std::filesystem::path dir = home.root() / name;
        sh("git clone -q " + sh_quote(origin.string()) + " " + sh_quote(dir.string()));
        return dir.string();
    }
    // A new commit in `dir`, touching `file`.
    void commit(const std::string& dir, const std::string& file, const std::string& text) {
        testing_support::write_file(std::filesystem::path(dir) / file, text);
        in(dir, "add -A");
        in(dir, "commit -q -m " + sh_quote(file));
    }
    // Another machine's work, pushed to the origin.
    void push_from_elsewhere(const std::string& file, const std::string& text = "theirs\n") {
        std::filesystem::path other = home.root() / "elsewhere";
        if (!std::filesystem::exists(other)) clone("elsewhere");
        in(other, "pull -q");
        commit(other.string(), file, text);
        in(other, "push -q origin main");
    }
};

// The results once `count` runs have finished.
inline std::vector<git_sync::RunResult> results(git_sync::GitSync& sync, std::size_t count) {
    std::vector<git_sync::RunResult> out;
    testing_support::eventually([&] {
        for (auto& r : sync.take_results()) out.push_back(r);
        return out.size() >= count;
    });
    return out;
}

}  // namespace git_sync_testing
