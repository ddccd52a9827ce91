// Finding a project's icon in real folder trees, reading <link> attributes, and the cache name.
#include <gtest/gtest.h>

#include <filesystem>

#include "project_icon/project_icon.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using project_icon::attr;
using project_icon::find;
using testing_support::write_file;

namespace {

// Each test gets its own temporary home with the project folder under it. file() writes a file and
// its parents. found() reports the hit relative to the project folder, or (none), so the
// expectations read as short paths.
struct Find : ::testing::Test {
    testing_support::TempHome home;
    fs::path root = home.root() / "project";

    fs::path file(const std::string& rel, const std::string& content = "x") { return write_file(root / rel, content); }
    std::string found() {
        auto f = find(root);
        return f ? fs::relative(*f, root).lexically_normal().string() : "(none)";
    }
};

}  // namespace

// The query is dropped from the href, and a root-relative href is looked for under public before
// the project folder itself, so public/favicon.png wins although favicon.png also exists.
TEST_F(Find, ShortcutIconLinkWithQueryTriesThePublicFolderFirst) {
    file("public/index.html", "<html><head><link rel=\"shortcut icon\" href=\"/favicon.png?v=3\"></head>");
    file("public/favicon.png");
    file("favicon.png");
    EXPECT_EQ(found(), "public/favicon.png");
}

// A relative href is resolved against the page's own folder, src, before public.
TEST_F(Find, RelativeHrefIsTakenFromThePageFolderFirst) {
    file("src/index.html", "<link rel=icon href=img/i.png>");
    file("src/img/i.png");
    file("public/img/i.png");
    EXPECT_EQ(found(), "src/img/i.png");
}

// The data: href, the remote href and the bare # give no file, and the existing SVG is passed over
// too, so the search moves on to /real.png.
TEST_F(Find, LinksToNoLocalPictureAreSkipped) {
    file("index.html",
         "<link rel=icon href=\"data:image/png;base64,AAAA\">"
         "<link rel=icon href=\"https://cdn.example/icon.png\">"
         "<link rel=icon href=\"/logo.svg\">"
         "<link rel=icon href=\"#\">"
         "<link rel=icon href=\"/real.png\">");
    file("logo.svg");
    file("real.png");
    EXPECT_EQ(found(), "real.png");
}

// apple-touch-icon is preferred over an icon link that comes earlier in the page, whichever order
// rel and href are written in.
TEST_F(Find, TouchIconWinsOverAnEarlierIconLink) {
    file("index.html", "<link rel=\"icon\" href=\"small.png\">\n<link href=\"big.png\" rel=\"apple-touch-icon\">");
    file("small.png");
    file("big.png");
    EXPECT_EQ(found(), "big.png");
}

// A link whose file does not exist does not end the search; the next link is tried.
TEST_F(Find, ALinkWhosePictureIsMissingGivesWayToTheNext) {
    file("index.html", "<link rel=apple-touch-icon href=gone.png><link rel=icon href=there.png>");
    file("there.png");
    EXPECT_EQ(found(), "there.png");
}

// A page link in the subfolder web beats the fixed name icon.png in the project folder itself.
TEST_F(Find, PagesOfEveryRootComeBeforeFixedNames) {
    file("icon.png");
    file("web/index.html", "<link rel=icon href=touch.png>");
    file("web/touch.png");
    EXPECT_EQ(found(), "web/touch.png");
}

// Fixed names are tried in a set order: public/icon.png before favicon.ico in the project folder.
// With neither left, .icns files are taken, and the first by name, a.icns, wins over b.icns, which
// was written before it.
TEST_F(Find, FixedNamesInTheirOrderThenIcnsFiles) {
    file("favicon.ico");
    file("public/icon.png");
    EXPECT_EQ(found(), "public/icon.png");
    fs::remove(root / "public/icon.png");
    EXPECT_EQ(found(), "favicon.ico");
    fs::remove(root / "favicon.ico");
    file("Resources/b.icns");
    file("Resources/a.icns");
    file("Resources/c.ICNS");
    EXPECT_EQ(found(), "Resources/a.icns");
}

// These subfolders each hold an icon yet are never searched. A plain subfolder is searched, but
// after the project folder itself.
TEST_F(Find, HiddenAndBuildSubfoldersAreNeverSearched) {
    for (const char* dir : {".git", "node_modules", "target", "build", "vendor"}) file(std::string(dir) + "/icon.png");
    EXPECT_EQ(found(), "(none)");
    file("web/icon.png");
    EXPECT_EQ(found(), "web/icon.png");
    file("logo.png");  // the folder itself comes first
    EXPECT_EQ(found(), "logo.png");
}

// The folder is reached only through a directory symlink, and its icon is not found.
TEST_F(Find, LinkedSubfoldersAreNotRoots) {
    file("../elsewhere/icon.png");
    fs::create_directories(root);
    fs::create_directory_symlink(home.root() / "elsewhere", root / "linked");
    EXPECT_EQ(found(), "(none)");
}

// A directory named index.html is skipped, and a page cut off inside its tag yields no link, so
// the fixed name icon.png is used.
TEST_F(Find, PagesThatAreNotFilesAreSkipped) {
    fs::create_directories(root / "index.html");
    file("public/index.html", "<link rel=icon");  // cut before its end
    file("icon.png");
    EXPECT_EQ(found(), "icon.png");
}

// A missing project folder gives an empty result rather than an error.
TEST(FindMissing, AFolderThatDoesNotExistGivesNothing) { EXPECT_FALSE(find("/nonexistent/quillmesh/project")); }

TEST(Attr, ReadsOneAttributeOfATag) {
    struct Case {
        const char* tag;
        const char* name;
        std::optional<std::string> want;
    };
    // Names match without regard to case, white space may surround =, and values may be
    // double-quoted, single-quoted or bare. A missing or unclosed value gives nullopt, while an
    // empty quoted value gives "".
    const Case cases[] = {
        {" rel=\"icon\" href=\"/a.png\"", "href", "/a.png"},
        {" REL='Icon' HREF='/A.PNG'", "href", "/A.PNG"},
        {" rel='icon'", "REL", "icon"},
        {" href = /x.png rel=icon", "href", "/x.png"},
        {"\thref=\n'/y.png'", "href", "/y.png"},
        {" data-href=\"no\" href=\"yes\"", "href", "yes"},  // only at the start or after white space
        {" hreflang=en href=z", "href", "z"},               // a longer name is another attribute
        {" href", "href", std::nullopt},
        {" href=", "href", std::nullopt},
        {" href=  ", "href", std::nullopt},
        {" href=\"open", "href", std::nullopt},
        {" href=\"\"", "href", ""},
        {"", "href", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(attr(c.tag, c.name), c.want) << c.tag;
}

// The expected values are fixed, so path_hash, and with it the cache file names that Load checks,
// stays the same from one run to the next.
TEST(PathHash, IsFnv1aFromTheProgramsOwnBasis) {
    EXPECT_EQ(project_icon::path_hash(""), 0x14650fb0739d0383ull);
    EXPECT_EQ(project_icon::path_hash("a"), 0x44bd8ad473cd9906ull);
    EXPECT_EQ(project_icon::path_hash("/p/icon.png"), 0xfbed2a1a22a16e71ull);
}
