/*
 * Tests links::find, which takes a decoded row, an optional next row, a column and a working
 * folder, and gives the web address or existing file under that column with its start and end;
 * text() and is_delim() are tested too. The fixture builds a small project and a home file in a
 * temporary home, so file lookups meet real paths. at() turns a UTF-8 row and a word in it into
 * the column that find is given.
 */
#include "links/links.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "utf8_text/utf8_text.h"

namespace links {
namespace {

using testing_support::TempHome;
using testing_support::write_file;

class FindLinks : public ::testing::Test {
protected:
    void SetUp() override {
        project = home.root() / "project";
        write_file(project / "src/main.cpp", "int main() {}\n");
        write_file(project / "README.md", "hello\n");
        write_file(project / "Makefile", "all:\n");
        write_file(project / "notes.txt:draft", "x\n");
        write_file(project / "docs/guide.md", "y\n");
        write_file(home.home() / "todo.txt", "z\n");
    }
    // The column is where word first occurs in the row, counted in code points, plus offset. For
    // example, at("see README.md.", "READ", 9) asks about column 4 + 9 = 13, the full stop. A cwd
    // of "-" means the fixture's project folder; any other text, even an empty one, is passed as
    // it is.
    std::optional<Found> at(const std::string& row, const std::string& word, size_t offset = 0,
                            std::optional<std::string> next = std::nullopt, std::string cwd = "-") {
        std::u32string r = utf8_text::decode(row), w = utf8_text::decode(word);
        size_t column = r.find(w);
        EXPECT_NE(column, std::u32string::npos) << word;
        std::u32string n = next ? utf8_text::decode(*next) : std::u32string();
        return find(r, next ? std::optional<std::u32string_view>(n) : std::nullopt, column + offset,
                    cwd == "-" ? project.string() : cwd);
    }
    TempHome home;
    std::filesystem::path project;
};

// ASSERT_TRUE returns from this helper only, so a missing link is reported and the calling test
// goes on to its next check.
void expect_url(const std::optional<Found>& f, const std::string& address, size_t start, size_t end) {
    ASSERT_TRUE(f) << address;
    EXPECT_EQ(f->link, Link(Url{address}));
    EXPECT_EQ(f->start, start) << address;
    EXPECT_EQ(f->end, end) << address;
}

void expect_file(const std::optional<Found>& f, const std::filesystem::path& path, std::optional<uint32_t> line,
                 std::optional<uint32_t> col, size_t start, size_t end) {
    ASSERT_TRUE(f) << path;
    EXPECT_EQ(f->link, Link(File{path, line, col})) << path;
    EXPECT_EQ(f->start, start) << path;
    EXPECT_EQ(f->end, end) << path;
}

TEST_F(FindLinks, WebAddresses) {
    // The end is one past the last character: 4 + 25 = 29, which stops before the full stop that
    // ends the sentence.
    expect_url(at("see https://example.com/a?b=1. Next", "example"), "https://example.com/a?b=1", 4, 29);
    EXPECT_FALSE(at("see https://example.com/a?b=1. Next", "see"));
    // Brackets are delimiters, so the 14 characters of the address run from 1 to 15.
    expect_url(at("(https://x.io/a)", "x.io"), "https://x.io/a", 1, 15);
    expect_url(at("go http://x.io", "x.io"), "http://x.io", 3, 14);
    // An address that fills its row continues on the next one; the span stays on this row.
    expect_url(at("go https://example.com/ve", "example", 0, "ry/long rest"), "https://example.com/very/long", 3, 25);
    // Before the scheme inside the word: nothing.
    EXPECT_FALSE(at("url:https://x.io/a", "url"));
    // From the scheme on, the part after "url:" is found, starting at column 4.
    expect_url(at("url:https://x.io/a", "https"), "https://x.io/a", 4, 18);
    EXPECT_FALSE(at("https://", "https"));
    // An ftp address is no link, and the README.md inside it is not taken for a file either.
    EXPECT_FALSE(at("ftp://x.io/README.md", "x.io"));
}

TEST_F(FindLinks, LocalServers) {
    // A bare host and port is given an http scheme, while the span covers only the 14 characters
    // of localhost:3000.
    expect_url(at("on localhost:3000 now", "localhost"), "http://localhost:3000", 3, 17);
    // The trailing comma is left out: 4 + 17 = 21.
    expect_url(at("api 127.0.0.1:8080/v1, ok", "8080"), "http://127.0.0.1:8080/v1", 4, 21);
}

TEST_F(FindLinks, FilePathsThatExist) {
    auto main_cpp = project / "src/main.cpp";
    // The :42:7 suffix becomes the line and column and belongs to the span, which ends at 6 + 17 =
    // 23.
    expect_file(at("edit @src/main.cpp:42:7 now", "main"), main_cpp, 42, 7, 6, 23);
    EXPECT_FALSE(at("edit @src/main.cpp:42:7 now", "@"));  // the at sign is not part of it
    expect_file(at("src/main.cpp:9", "src"), main_cpp, 9, std::nullopt, 0, 14);
    // The span from 4 to 18 takes in the b/ of the diff header, yet the file found is
    // src/main.cpp.
    expect_file(at("--- b/src/main.cpp", "src"), main_cpp, std::nullopt, std::nullopt, 4, 18);
    expect_file(at("see README.md.", "READ"), project / "README.md", std::nullopt, std::nullopt, 4, 13);
    EXPECT_FALSE(at("see README.md.", "READ", 9));  // the full stop after it
    // The colon stays in the name because a file with that whole name exists, so no line is read
    // from it.
    expect_file(at("notes.txt:draft", "notes"), project / "notes.txt:draft", std::nullopt, std::nullopt, 0, 15);
    // The frame character is a delimiter, and the folder's trailing slash is kept in both the span
    // and the path.
    expect_file(at("│ docs/ │", "docs"), project / "docs/", std::nullopt, std::nullopt, 2, 7);
    // A leading ~ stands for the home folder.
    expect_file(at("~/todo.txt:1", "todo"), home.home() / "todo.txt", 1, std::nullopt, 0, 12);
    auto absolute = project / "README.md";
    expect_file(at("cat " + absolute.string(), "README"), absolute, std::nullopt, std::nullopt, 4,
                4 + absolute.string().size());
}

TEST_F(FindLinks, NotLinks) {
    EXPECT_FALSE(at("at 12:30 today", "12"));   // no "/" or "."
    EXPECT_FALSE(at("run Makefile", "Make"));   // exists, but a bare name without a dot
    EXPECT_FALSE(at("README.md:abc", "READ"));  // looked up literally: no such file
    EXPECT_FALSE(at("src/missing.cpp:3", "missing"));
    EXPECT_FALSE(at("a b", " "));                                   // on a delimiter
    EXPECT_FALSE(at("src/main.cpp", "main", 0, std::nullopt, ""));  // no working folder
}

// The line is appended only when present, and the column only after a line.
TEST(LinkText, PathWithPosition) {
    EXPECT_EQ(text(File{"/p/a.cpp", 42, 7}), "/p/a.cpp:42:7");
    EXPECT_EQ(text(File{"/p/a.cpp", 42, std::nullopt}), "/p/a.cpp:42");
    EXPECT_EQ(text(File{"/p/a.cpp", std::nullopt, std::nullopt}), "/p/a.cpp");
    EXPECT_EQ(text(Url{"https://x.io"}), "https://x.io");
}

TEST(Delimiters, FramesAndQuotesEndALink) {
    for (char32_t c : std::u32string(U" \t\"'`<>()[]{}|,\u2502\u256d\u2588\u23bf\u23fa\u3000"))
        EXPECT_TRUE(is_delim(c)) << uint32_t(c);
    for (char32_t c : std::u32string(U"a/.:-_~@#%?=\u00e9\u05e9")) EXPECT_FALSE(is_delim(c)) << uint32_t(c);
}

}  // namespace
}  // namespace links
