// Which remote addresses may travel to the user's other machines.
#include <gtest/gtest.h>

#include "cloud_sync/shareable_url.h"

TEST(ShareableUrl, Table) {
    const std::pair<std::string, bool> cases[] = {
        {"https://github.com/a/b.git", true},
        {"https://", true},
        {"git@github.com:a/b.git", true},
        {"ssh://git@github.com/a/b", true},
        {"ssh://user@host/x", true},
        {"ssh://user:secret@host/x", false},  // the password would be written into the synced folder
        {"ssh://user:secret@host:22", false},
        {"ssh://host:22/x", true},            // a port is no password
        {"ssh://user@host:22/a:b@c", true},   // nor is a colon after the host
        {"https://u@h/x", false},
        {"https://u:p@github.com/a", false},
        {"https://github.com/a@b", true},  // an @ after the host is part of the path
        {"http://github.com/a/b", false},
        {"file:///srv/b.git", false},
        {"/srv/b.git", false},
        {"HTTPS://github.com/a", false},
        {"https://github.com/a b", false},
        {"https://github.com/a\tb", false},
        {"https://github.com/a\xC2\xA0"
         "b",
         false},  // U+00A0
        {"https://github.com/a\xE2\x80\xA8"
         "b",
         false},  // U+2028
        {"https://github.com/a\xC2\x85"
         "b",
         false},  // U+0085
        {"git@github.com:a/b\x7f", false},
        {"git@github.com:a/b\x01", false},
        {"", false},
    };
    for (const auto& [address, ok] : cases) EXPECT_EQ(cloud_sync::is_shareable_url(address), ok) << address;
}
