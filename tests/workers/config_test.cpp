// The per-tab MCP configuration files and the keys they carry.
#include "workers/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "support/temp_home.h"
#include "workers/server.h"

namespace {

// Keeps only the permission bits by masking off the file type. lstat does not follow links, and if
// it fails st stays zeroed, giving 0.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Returns the hex digits after "Bearer " in the file, or an empty string when none are found.
std::string key_in(const std::filesystem::path& file) {
    std::smatch m;
    std::string text = testing_support::read_file(file);
    std::regex_search(text, m, std::regex("Bearer ([0-9a-f]*)"));
    return m[1];
}

// Each test gets a fresh temporary home and its own Server, so keys never carry over between
// tests. The fixture does not create folder.
struct McpConfig : ::testing::Test {
    testing_support::TempHome home;
    workers::Server server;
    std::filesystem::path folder = home.data() / "mcp";
};

}  // namespace

TEST_F(McpConfig, FileIsOneCompactLineReadableByItsOwnerOnly) {
    auto path = workers::config_for(server, 12, folder);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder / "tab-12.json");
    std::string text = testing_support::read_file(*path);
    // The key is 48 hex digits and this server's URL carries port 0. By the 10-second rule below,
    // a timeout of 310000 ms means the server waits 300 s, just as 20 s gives 30000.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\{"mcpServers":\{"quillmesh":\{"headers":\{"Authorization":)"
                                                  R"("Bearer [0-9a-f]{48}"\},"timeout":310000,"type":"http",)"
                                                  R"("url":"http://127\.0\.0\.1:0/mcp"\}\}\})")))
        << text;
    // The agent waits for an answer 10 s longer than the server waits for the person.
    EXPECT_EQ(workers::config_text(40123, "ab", std::chrono::seconds(20)),
              R"({"mcpServers":{"quillmesh":{"headers":{"Authorization":"Bearer ab"},"timeout":30000,"type":"http",)"
              R"("url":"http://127.0.0.1:40123/mcp"}}})");
    // The file is owner read/write only, the folder owner only, and no temporary file is left
    // behind.
    EXPECT_EQ(mode_of(*path), 0600);
    EXPECT_EQ(mode_of(folder), 0700);
    EXPECT_FALSE(std::filesystem::exists(folder / "tab-12.json.tmp"));
    // The server holds exactly one key for the tab, the one written in the file.
    EXPECT_EQ(server.keys_of(12), std::vector<std::string>{key_in(*path)});
}

// Calling config_for again replaces the tab's key. The old key then maps to no tab, and tab 4 gets
// a separate key.
TEST_F(McpConfig, EachStartGivesTheTabOneFreshKey) {
    auto first = workers::config_for(server, 3, folder);
    std::string old_key = key_in(*first);
    auto again = workers::config_for(server, 3, folder);
    auto other = workers::config_for(server, 4, folder);
    ASSERT_TRUE(again && other);
    std::string new_key = key_in(*again);
    EXPECT_NE(new_key, old_key);
    EXPECT_EQ(server.keys_of(3), std::vector<std::string>{new_key});
    EXPECT_EQ(server.tab_of(new_key), 3u);
    EXPECT_FALSE(server.tab_of(old_key));
    EXPECT_EQ(server.tab_of(key_in(*other)), 4u);
    EXPECT_NE(key_in(*other), new_key);
}

// The folder is set to 0755, the file to 0644 and a stale temporary file to 0666 beforehand.
// config_for must tighten the folder to 0700 and the file to 0600.
TEST_F(McpConfig, AnOpenFolderOrFileIsClosedBeforeTheKeyGoesIn) {
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    testing_support::write_file(folder / "tab-5.json", "old");
    testing_support::write_file(folder / "tab-5.json.tmp", "left over");
    ::chmod((folder / "tab-5.json").c_str(), 0644);
    ::chmod((folder / "tab-5.json.tmp").c_str(), 0666);
    auto path = workers::config_for(server, 5, folder);
    ASSERT_TRUE(path);
    EXPECT_EQ(mode_of(folder), 0700);
    EXPECT_EQ(mode_of(*path), 0600);
}

// A plain file at blocked means blocked/mcp cannot be made, so no path comes back. Tab 9's earlier
// key is still withdrawn.
TEST_F(McpConfig, NoFileWhenTheFolderCannotBeMade) {
    auto before = workers::config_for(server, 9, folder);
    ASSERT_TRUE(before);
    auto blocked = home.root() / "blocked";
    testing_support::write_file(blocked, "a file where a folder should be");
    EXPECT_FALSE(workers::config_for(server, 9, blocked / "mcp"));
    EXPECT_TRUE(server.keys_of(9).empty());  // the earlier key is withdrawn all the same
}
