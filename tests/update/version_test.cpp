/*
 * Tests version comparison and the one-shot what's-new notes. newer is checked over a table of
 * candidate and current strings. take_whats_new is driven through several file contents in the
 * data folder, in order, because each call may delete the file.
 */
#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "update/version.h"
#include "update/whats_new.h"

TEST(Version, Newer) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"0.2.29", "0.2.28", true},
        {"0.2.28", "0.2.28", false},
        {"0.2.27", "0.2.28", false},
        {"v0.3", "0.2.28", true},
        {"vv1.0", "v0.9.9", true},
        {"0.2.28.1", "0.2.28", true},
        {"0.2.28.0", "0.2.28", false},
        {"0.10.0", "0.9.0", true},
        {"1.x.5", "1.0.4", true},
        {"1.2.3-beta", "1.2.3", false},
        {"+1.0", "0.9", true},
        {"", "0.0.0", false},
        {"99999999999999999999", "1", false},  // beyond 64 bits counts 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::newer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
}

// The file's first line, trimmed of spaces and a carriage return, names the version the notes are
// for. The rest, with trailing blank lines trimmed, is the notes.
TEST(WhatsNew, TakenOnceForTheRunningVersion) {
    testing_support::TempHome home;
    const auto file = home.data() / "whats-new.md";
    EXPECT_FALSE(update::take_whats_new(home.data(), "0.2.28"));

    testing_support::write_file(file, "  0.2.28\r\n\n## New\n- Boards\n \n");
    auto notes = update::take_whats_new(home.data(), "0.2.28");
    EXPECT_EQ(notes, (update::WhatsNew{"0.2.28", "## New\n- Boards"}));
    EXPECT_FALSE(std::filesystem::exists(file));

    // Notes for another version are not returned, but the file is still deleted, so they can never
    // show later.
    testing_support::write_file(file, "0.2.27\nold notes");
    EXPECT_FALSE(update::take_whats_new(home.data(), "0.2.28"));
    EXPECT_FALSE(std::filesystem::exists(file));  // read, so removed

    testing_support::write_file(file, "0.2.28\n");
    EXPECT_EQ(update::take_whats_new(home.data(), "0.2.28"), (update::WhatsNew{"0.2.28", ""}));

    testing_support::write_file(file, "0.2.28");  // no line feed: no notes, and gone all the same
    EXPECT_FALSE(update::take_whats_new(home.data(), "0.2.28"));
    EXPECT_FALSE(std::filesystem::exists(file));

    // Invalid UTF-8 in the notes yields nothing.
    testing_support::write_file(file, "0.2.28\n\xff");
    EXPECT_FALSE(update::take_whats_new(home.data(), "0.2.28"));
}
