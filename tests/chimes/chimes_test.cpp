/*
 * Checks that chimes::synthesize gives every listed chime samples peaking at one level, with
 * lengths set by its last note and nothing for unknown names, and that chimes::file writes a WAV
 * once into the data folder's sounds folder, reuses any file already there, and gives nothing when
 * that folder cannot exist.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "chimes/chimes.h"
#include "support/temp_home.h"

namespace {
const char* const kChimes[] = {"Soft bell",  "Two notes",   "Warm hum",   "Rising",     "Droplet",
                               "Marimba",    "Knock knock", "Wind chime", "Glass bowl", "Retro beep",
                               "Doors ding", "Little tada", "Doors start"};
}

TEST(Chimes, EveryChimePeaksAt022OfFullScale) {
    for (const char* name : kChimes) {
        auto samples = chimes::synthesize(name);
        ASSERT_FALSE(samples.empty()) << name;
        int peak = 0;
        for (auto s : samples) peak = std::max(peak, std::abs(int(s)));
        // 7208 is 0.22 of 32767, truncated.
        EXPECT_EQ(peak, 7208) << name;
    }
}

TEST(Chimes, LengthsFollowTheLastNote) {
    EXPECT_EQ(chimes::synthesize("Soft bell").size(), 50715u);
    EXPECT_EQ(chimes::synthesize("Knock knock").size(), 16758u);
    // Names match exactly: other case, partial names and doubled spaces give no samples.
    for (const char* other : {"soft bell", "Muted", "Glass", "", "Soft  bell"})
        EXPECT_TRUE(chimes::synthesize(other).empty()) << other;
}

TEST(Chimes, FileIsWrittenOnceWithAWavHeader) {
    testing_support::TempHome home;
    auto path = chimes::file(home.data(), "Soft bell");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->filename(), "v1-soft-bell.wav");
    std::string bytes = testing_support::read_file(*path);
    // 44 header bytes plus 50715 samples of two bytes each: 44 + 101430 = 101474.
    ASSERT_EQ(bytes.size(), 101474u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");

    // An existing file is used as it is, even a damaged one.
    testing_support::write_file(*path, "damaged");
    EXPECT_EQ(chimes::file(home.data(), "Soft bell"), path);
    EXPECT_EQ(testing_support::read_file(*path), "damaged");

    EXPECT_EQ(chimes::file(home.data(), "Glass"), std::nullopt);
    EXPECT_EQ(chimes::file(home.data(), "Muted"), std::nullopt);
    auto sounds = home.data() / "sounds";
    // Only the finished WAV remains in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sounds), {}), 1);  // no temporary left
}

TEST(Chimes, AFolderThatCannotHoldSoundsGivesNone) {
    testing_support::TempHome home;
    // A plain file where the sounds folder belongs keeps it from being made.
    auto blocker = testing_support::write_file(home.data() / "sounds", "a file, not a folder");
    EXPECT_EQ(chimes::file(home.data(), "Droplet"), std::nullopt);
}
