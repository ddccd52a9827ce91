/*
 * Checks which strings app::valid_mac_id accepts as an id that can name a file, and what
 * app::mac_id_for falls back to when the stored id fails that check.
 */
#include <gtest/gtest.h>

#include "app/mac_id.h"

TEST(MacId, OnlyUuidsAndPlainHexNameAFile) {
    struct Case {
        const char* id;
        bool valid;
    } cases[] = {
        {"3f1c9a2e-8d4b-4c7a-9e1f-2b3c4d5e6f70", true},
        {"3F1C9A2E-8D4B-4C7A-9E1F-2B3C4D5E6F70", true},
        {"18c4b1a2f00", true},
        {"", false},
        {"3f1c9a2e-8d4b-4c7a-9e1f-2b3c4d5e6f7/", false},
        {"3f1c9a2e8d4b-4c7a-9e1f-2b3c4d5e6f70-", false},
        {"..", false},
        {"a/b", false},
        {"abc def", false},
        {"g", false},
        {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0", false},
    };
    // Accepted: hyphenated UUIDs in either case, and plain hex of any shorter length. Rejected:
    // empty, a path separator, a hyphen out of place, "..", a space, a non-hex letter, and 65 hex
    // digits, which is too long.
    for (const auto& c : cases) EXPECT_EQ(app::valid_mac_id(c.id), c.valid) << c.id;
    // An invalid stored id gives way to the fresh value; with no fresh value the third argument is
    // used, 255 becoming "ff". A valid id ("abc") is kept as it is.
    EXPECT_EQ(app::mac_id_for("bad/id", std::string("fresh"), 255), "fresh");
    EXPECT_EQ(app::mac_id_for("bad/id", std::nullopt, 255), "ff");
    EXPECT_EQ(app::mac_id_for("abc", std::string("fresh"), 255), "abc");
}
