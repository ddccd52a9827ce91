// The audio queues: capped appends keep the newest samples, the growing one keeps everything,
// both in order across the wrap.
#include <gtest/gtest.h>

#include <numeric>

#include "voice/sample_ring.h"

namespace {

std::vector<float> seq(float from, std::size_t n) {
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<float> all(voice::SampleRing& ring) {
    std::vector<float> out;
    ring.take_all(out);
    return out;
}

TEST(SampleRing, CappedKeepsTheNewest) {
    struct Case {
        std::vector<std::size_t> appends;  // lengths, numbered on from 0
        std::vector<float> kept;
    };
    const std::vector<Case> cases = {
        {{3}, {0, 1, 2}},
        {{3, 2}, {0, 1, 2, 3, 4}},
        {{4, 3}, {2, 3, 4, 5, 6}},             // two oldest dropped, across the wrap
        {{2, 9}, {6, 7, 8, 9, 10}},            // one append longer than the cap
        {{5, 5, 1}, {6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        voice::SampleRing ring(5);
        float next = 0;
        for (std::size_t n : c.appends) {
            ring.push_capped(seq(next, n));
            next += float(n);
        }
        EXPECT_EQ(all(ring), c.kept);
        EXPECT_TRUE(ring.empty());
    }
}

TEST(SampleRing, PopsAcrossTheWrapAndGrows) {
    voice::SampleRing ring(4);
    ring.push_growing(seq(0, 3));
    std::vector<float> two(2);
    EXPECT_EQ(ring.pop(two), 2u);
    EXPECT_EQ(two, seq(0, 2));
    ring.push_growing(seq(3, 3));  // wraps
    EXPECT_EQ(ring.capacity(), 4u);
    ring.push_growing(seq(6, 5));  // grows
    std::vector<float> many(20, -1);
    EXPECT_EQ(ring.pop(many), 9u);
    EXPECT_EQ(std::vector<float>(many.begin(), many.begin() + 9), seq(2, 9));
    EXPECT_EQ(ring.pop(many), 0u);
    voice::SampleRing none;
    none.push_capped(seq(0, 3));
    EXPECT_TRUE(none.empty());
}

}  // namespace
