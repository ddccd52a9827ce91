/*
 * Checks that fresh session ids have the lower-case version-4 form and never repeat.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "subagents/uuid.h"

TEST(SessionUuid, VersionFourLowerCaseAndFresh) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto id = subagents::new_session_uuid();
        ASSERT_TRUE(id);
        EXPECT_TRUE(std::regex_match(*id, form)) << *id;
        seen.insert(*id);
    }
    // A set drops duplicates, so a single repeat among the 200 leaves it smaller.
    EXPECT_EQ(seen.size(), 200u);
}
