#pragma once
// A temporary HOME, data folder and XDG folders for one test; the previous environment comes
// back when it goes out of scope. Nothing of the machine's own user is read or written.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path data() const { return root_ / "data"; }
    // The environment a child process of the test should get (HOME, XDG_*, QUILLMESH_DATA_DIR, and a
    // registry address for the agent tools that reaches no network).
    std::map<std::string, std::string> env() const;

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Writes a file (creating its folders); returns its path.
std::filesystem::path write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file(const std::filesystem::path& path);

}  // namespace testing_support
