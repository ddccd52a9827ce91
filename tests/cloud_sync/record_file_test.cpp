// The record file's exact bytes and the strict reading of other machines' records.
#include <gtest/gtest.h>

#include "cloud_sync/record_file.h"

using cloud_sync::MacSetup;
using cloud_sync::SharedProject;

namespace {

MacSetup sample() {
    MacSetup m;
    m.mac_id = "0b5a8f5e-1c2d";
    m.mac_name = "studio \"two\"";
    m.saved_ms = 1700000000123;
    m.projects = {SharedProject{"site", "~/code/site", "git@github.com:a/site.git", true, 3, false},
                  SharedProject{"notes", "/srv/notes", std::nullopt, false, std::nullopt, true}};
    m.settings = {{"ui_size", 13.0}, {"theme", "dark"}};
    m.settings_ms = 42;
    return m;
}

}  // namespace

TEST(RecordFile, WritesTheDeclaredOrderAndReadsItBack) {
    const std::string golden = R"({
  "mac_id": "0b5a8f5e-1c2d",
  "mac_name": "studio \"two\"",
  "saved_ms": 1700000000123,
  "projects": [
    {
      "name": "site",
      "path": "~/code/site",
      "github": "git@github.com:a/site.git",
      "pinned": true,
      "color": 3,
      "muted": false
    },
    {
      "name": "notes",
      "path": "/srv/notes",
      "github": null,
      "pinned": false,
      "color": null,
      "muted": true
    }
  ],
  "settings": {
    "theme": "dark",
    "ui_size": 13.0
  },
  "settings_ms": 42
})";
    const auto bytes = cloud_sync::record_bytes(sample());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, golden);
    auto back = cloud_sync::read_record(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mac_id, "0b5a8f5e-1c2d");
    EXPECT_EQ(back->projects, sample().projects);
    EXPECT_EQ(back->settings, sample().settings);
    EXPECT_EQ(back->saved_ms, 1700000000123u);
    EXPECT_EQ(back->settings_ms, 42u);

    MacSetup empty;
    empty.mac_id = "a";
    EXPECT_EQ(*cloud_sync::record_bytes(empty),
              "{\n  \"mac_id\": \"a\",\n  \"mac_name\": \"\",\n  \"saved_ms\": 0,\n  \"projects\": [],\n"
              "  \"settings\": {},\n  \"settings_ms\": 0\n}");
    empty.mac_name = "\xff";
    EXPECT_FALSE(cloud_sync::record_bytes(empty));
}

TEST(RecordFile, ReaderTable) {
    struct Case {
        std::string text;
        bool readable;
        std::size_t projects = 0;
    };
    const Case cases[] = {
        {R"({"mac_id":"a"})", true, 0},  // "projects" missing: no projects
        {R"({"mac_id":"a","extra":[1,2],"projects":[{"name":"x","path":"~/x","future":1}]})", true, 1},
        {R"({"projects":[{"path":"~/x","color":"x"}]})", false},
        {R"({"projects":[{"path":"~/x","color":256}]})", false},
        {R"({"projects":[{"path":"~/x","color":-1}]})", false},
        {R"({"projects":[{"path":"~/x","color":255}]})", true, 1},
        {R"({"saved_ms":3.0})", false},
        {R"({"saved_ms":-1})", false},
        {R"({"mac_id":"a","mac_id":"b"})", false},
        {R"({"extra":1,"extra":2})", false},
        {R"({"projects":[{"name":"x","name":"y"}]})", false},
        {R"({"settings":{"theme":"dark","theme":"light"}})", false},
        {R"({"settings":[]})", false},
        {R"({"projects":{}})", false},
        {R"({"pinned":"yes"})", true, 0},  // an unknown key at the top
        {R"([1])", false},
        {R"({"mac_id":"a")", false},
        {"", false},
        // Paths that could put a copy anywhere are left out, the rest of the record stays.
        {R"({"projects":[{"path":"~/../../etc"},{"path":"rel"},{"path":"~/ok"}]})", true, 1},
    };
    for (const auto& c : cases) {
        auto r = cloud_sync::read_record(c.text);
        EXPECT_EQ(r.has_value(), c.readable) << c.text;
        if (r) {
            EXPECT_EQ(r->projects.size(), c.projects) << c.text;
        }
    }
}

TEST(RecordFile, FileNamesOnlyFromPlainIds) {
    EXPECT_EQ(cloud_sync::record_file_name("0b5a-ff"), "mac-0b5a-ff.json");
    for (const std::string& bad : std::vector<std::string>{"", "../x", "a/b", "a.b", "a b", std::string(65, 'a')})
        EXPECT_FALSE(cloud_sync::record_file_name(bad)) << bad;
}
