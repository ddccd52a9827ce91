#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "chimes/player.h"
#include "support/eventually.h"
#include "support/temp_home.h"

using testing_support::read_file;
using testing_support::TempHome;
using testing_support::write_file;

TEST(Player, ChimesAndSystemSoundsAndSilence) {
    TempHome home;
    auto log = home.root() / "played";
    auto fake =
        write_file(home.root() / "bin" / "player", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.string() + "'\n");
    chmod(fake.c_str(), 0755);
    chimes::Players players{{"/nonexistent/player", fake.string()}, {fake.string()}};

    EXPECT_TRUE(chimes::play(home.data(), "Knock knock", players));
    EXPECT_FALSE(chimes::play(home.data(), "Muted", players));
    EXPECT_FALSE(chimes::play(home.data(), "knock knock", players));
    testing_support::eventually([&] { return !read_file(log).empty(); });
    EXPECT_EQ(read_file(log), (home.data() / "sounds" / "v1-knock-knock.wav").string() + "\n");

    auto theme = home.root() / "theme";
    write_file(theme / "dialog-information.oga", "ogg");
    EXPECT_EQ(chimes::system_sound("Glass", theme), theme / "dialog-information.oga");
    EXPECT_EQ(chimes::system_sound("Glass bowl", theme), std::nullopt);
    EXPECT_EQ(chimes::system_sound("Pop", theme), std::nullopt);  // theme file missing
}
