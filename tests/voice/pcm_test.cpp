// Base64, 16-bit PCM, the resampler and the endpoint rules.
#include <gtest/gtest.h>

#include "voice/endpoint.h"
#include "voice/pcm.h"

namespace {

// Copies a string's bytes into a byte vector for comparisons.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Each known pair must both encode and decode. The pairs cover zero, one and two padding
// characters and bytes above 0x7F.
TEST(Base64, RoundTripsAndRejects) {
    const std::vector<std::pair<std::string, std::string>> known = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="}};
    for (const auto& [plain, coded] : known) {
        EXPECT_EQ(voice::base64_encode(bytes(plain)), coded);
        EXPECT_EQ(voice::base64_decode(coded), bytes(plain)) << coded;
    }
    // When decoding, missing trailing padding is filled in.
    EXPECT_EQ(voice::base64_decode("Zm8"), bytes("fo"));  // padding may be left out
    // Decoding gives nullopt for a character outside the alphabet, a single leftover character,
    // padding in the middle, too little padding, a line feed, and input that is only padding.
    for (const char* bad : {"Zm9v!", "Z", "Zm==9v", "Zg=", "Zm9v\n", "===="})
        EXPECT_EQ(voice::base64_decode(bad), std::nullopt) << bad;
}

// pcm16_from_floats clamps each value to [-1, 1], scales it, truncates toward zero and writes each
// sample as two little-endian bytes. So 2 and -2 give the same bytes as 1 and -1, and the tiny
// negative becomes zero.
TEST(Pcm16, ClampTruncateAndOddBytes) {
    const std::vector<float> in = {0.f, 1.f, -1.f, 2.f, -2.f, 0.5f, -0.00002f};
    const auto out = voice::pcm16_from_floats(in);
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x7F,
                                                0x01, 0x80, 0xFF, 0x3F, 0x00, 0x00};
    EXPECT_EQ(out, expected);
    // The reverse reads little-endian pairs and ignores a trailing odd byte, so five bytes give
    // two samples.
    EXPECT_EQ(voice::floats_from_pcm16(std::vector<std::uint8_t>{0x00, 0x80, 0x00, 0x40, 0x12}),
              (std::vector<float>{-1.f, 0.5f}));
}

// A default Resampler steps one input sample per output sample with one sample of delay. It starts
// from 0, and the held last sample carries across calls, so {1,2,3} gives {0,1,2} and then {4}
// gives {3}.
TEST(Resampler, StepsAndState) {
    voice::Resampler same;
    EXPECT_EQ(same.run(std::vector<float>{1, 2, 3}), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(same.run(std::vector<float>{4}), (std::vector<float>{3}));

    // With a step of 2.0 only every second position is emitted. The position carries into the next
    // call, so {5,6} continues the series and gives {4}.
    voice::Resampler half{2.0};
    EXPECT_EQ(half.run(std::vector<float>{1, 2, 3, 4}), (std::vector<float>{0, 2}));
    EXPECT_EQ(half.run(std::vector<float>{5, 6}), (std::vector<float>{4}));

    // The fields are step, pos and last. Empty input produces nothing and leaves pos and last as
    // they were constructed.
    voice::Resampler up{0.5, 0.5, 2.f};
    EXPECT_TRUE(up.run({}).empty());
    EXPECT_EQ(up.pos, 0.5);
    EXPECT_EQ(up.last, 2.f);
}

TEST(Endpoint, OnlyLoopbackOverrides) {
    struct Case {
        std::string url;
        std::optional<voice::Endpoint> out;
    };
    const std::vector<Case> cases = {
        {"wss://127.0.0.1:8443", voice::Endpoint{"127.0.0.1", "8443", "/v1/realtime"}},
        {"wss://localhost/rt", voice::Endpoint{"localhost", "443", "/rt"}},
        {"wss://[::1]:9000/v1/realtime", voice::Endpoint{"::1", "9000", "/v1/realtime"}},
        {"ws://127.0.0.1:8443", std::nullopt},
        {"wss://api.example.com", std::nullopt},
        {"wss://127.0.0.1.example.com", std::nullopt},
        {"wss://evil@127.0.0.1", std::nullopt},
        {"wss://127.0.0.1:99999", std::nullopt},
        {"wss://127.0.0.1/a?model=x", std::nullopt},
        {"wss://[::2]:1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = voice::loopback_endpoint(c.url);
        ASSERT_EQ(got.has_value(), c.out.has_value()) << c.url;
        if (got) {
            EXPECT_EQ(std::tie(got->host, got->port, got->path), std::tie(c.out->host, c.out->port, c.out->path));
        }
    }
}

// Model names with letters, digits, dashes, dots and underscores pass. An empty name, a space, &
// or =, a slash, or a line feed fails. In the authorization value a tab is allowed, while a line
// feed or DEL counts as an odd byte.
TEST(Endpoint, ModelAndKeyBytes) {
    for (const char* ok : {"gpt-realtime-mini", "gpt-4o.realtime_2025"}) EXPECT_TRUE(voice::valid_model(ok));
    for (const char* bad : {"", "a b", "m&x=1", "m/../x", "m\n"}) EXPECT_FALSE(voice::valid_model(bad)) << bad;
    EXPECT_FALSE(voice::has_odd_bytes("Bearer sk-a\tb"));
    EXPECT_TRUE(voice::has_odd_bytes("Bearer sk-a\nb"));
    EXPECT_TRUE(voice::has_odd_bytes("Bearer sk-\x7f"));
}

}  // namespace
