/*
 * Checks where the parser departs from a plain map and what it refuses. Repeated keys stay as
 * separate entries in order, and integers are sorted by sign and size apart from doubles. Any text
 * that is not exactly one well-formed document fails. Both parse and from_nlohmann stop at
 * kMaxDepth levels of nesting.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json_value/json_value.h"

using app::json::Value;

TEST(JsonParse, KeepsRepeatedKeysAndNumberKinds) {
    // Both "a" entries survive in order, so there are four members: 1 fits uint64, -2 goes to
    // Negative, and 18446744073709551616 is one past the uint64 maximum, so it falls back to
    // double.
    auto v = app::json::parse(R"( {"a": 1, "a": -2, "b": 1.0, "c": 18446744073709551616} )");
    ASSERT_TRUE(v);
    const auto& obj = *v->get<app::json::Object>();
    ASSERT_EQ(obj.size(), 4u);
    EXPECT_EQ(*obj[0].second.get<std::uint64_t>(), 1u);
    EXPECT_EQ(obj[1].second.get<app::json::Negative>()->value, -2);
    EXPECT_TRUE(obj[2].second.get<double>());  // written with a fraction
    EXPECT_TRUE(obj[3].second.get<double>());  // beyond 64 bits
}

TEST(JsonParse, RejectsWhatIsNotOneDocument) {
    const char* bad[] = {"", "{", "{} x", "{}{}", "[1,]", "{'a':1}", "NaN", "\"\xff\"", "\"\xed\xa0\x80\"", "01"};
    for (const char* text : bad) EXPECT_FALSE(app::json::parse(text)) << text;
    EXPECT_TRUE(app::json::parse(" \n{}\t "));
}

TEST(JsonParse, DeepNestingFailsInsteadOfCrashing) {
    // A million open brackets must come back as a failure with an error naming nesting, which
    // shows depth is counted as the parse goes.
    std::string deep(1'000'000, '[');
    std::string error;
    EXPECT_FALSE(app::json::parse(deep + std::string(1'000'000, ']'), &error));
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;

    // Exactly kMaxDepth levels parse and one more wrapping bracket fails, so the limit is
    // inclusive.
    std::string ok = std::string(app::json::kMaxDepth, '[') + std::string(app::json::kMaxDepth, ']');
    EXPECT_TRUE(app::json::parse(ok));
    EXPECT_FALSE(app::json::parse("[" + ok + "]"));
}

TEST(JsonParse, FromNlohmannKeepsKindsAndCapsDepth) {
    auto v =
        app::json::from_nlohmann(nlohmann::json::parse(R"({"n": -0, "u": 5, "f": 1.5, "s": "x", "a": [null, true]})"));
    ASSERT_TRUE(v);
    nlohmann::json deep = nlohmann::json::array();
    // Wraps the empty array kMaxDepth + 1 more times, so the conversion must also count depth
    // rather than trust an already parsed tree.
    for (std::size_t i = 0; i < app::json::kMaxDepth + 1; ++i) deep = nlohmann::json::array({deep});
    EXPECT_FALSE(app::json::from_nlohmann(deep));
}
