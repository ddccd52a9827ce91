/*
 * Only file URIs with an empty host, localhost or this machine's name become percent-decoded
 * paths; comments, blank lines, other hosts and schemes, relative forms and bad, cut or NUL
 * escapes are dropped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/drag_watch.h"

TEST(UriList, LocalFilesBecomePaths) {
    // Zero-filled with one byte held back, so the name stays terminated even if gethostname
    // truncates it.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    struct Case {
        std::string list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///tmp/a%20b\r\nfile:///etc/hosts\r\n", {"/tmp/a b", "/etc/hosts"}},
        {"file:///no-newline", {"/no-newline"}},
        {"# a comment\r\nfile:///x\r\n\r\n", {"/x"}},
        {"file://localhost/srv/%E2%9C%93", {"/srv/\u2713"}},
        {"file://" + std::string(host) + "/home/me", {"/home/me"}},
        {"file://other-host/home/me\r\nhttps://example.com/x\r\nfile:relative", {}},
        {"file:///bad%zz\r\nfile:///cut%4\r\nfile:///nul%00x\r\nfile:///ok", {"/ok"}},
        {"file:///tmp/%0Aline%09tab", {"/tmp/\nline\ttab"}},  // names may hold them; quoting comes later
    };
    for (const auto& c : cases) EXPECT_EQ(platform::paths_of_uri_list(c.list), c.paths) << c.list;
}
