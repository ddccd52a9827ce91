// Caption merging, the texts of a call and the events it sends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "voice/captions.h"
#include "voice/events.h"
#include "voice/start.h"

namespace {

using voice::Caption;

// One push_caption call: who speaks, the text, and whether that text is final.
struct Push {
    bool from_user;
    std::string text;
    bool done;
};
struct MergeCase {
    std::string name;
    std::vector<Caption> before;
    std::vector<Push> pushes;
    std::vector<Caption> after;
};

// As the rows show, a push continues the newest still-open caption when that caption is among the
// last three. A non-final push appends to its text, and a final push replaces its accumulated text
// and closes it. Otherwise the push starts a new caption. In the older-than-three row, the open
// "a" is fourth from the end, so "b" becomes a caption of its own.
TEST(PushCaption, MergeRule) {
    const Caption warn{"⚠ x", false, true};
    const std::vector<MergeCase> cases = {
        {"final text replaces the deltas", {}, {{false, "Hel", false}, {false, "lo", false}, {false, "Hi there", true}},
         {{"Hi there", false, true}}},
        {"two user lines stay two", {}, {{true, "one", true}, {true, "two", true}},
         {{"one", true, true}, {"two", true, true}}},
        {"open caption among the newest three is continued",
         {{"a", false, false}, {"u1", true, true}, {"u2", true, true}}, {{false, "b", false}},
         {{"ab", false, false}, {"u1", true, true}, {"u2", true, true}}},
        {"open caption older than the newest three is left",
         {{"a", false, false}, {"u1", true, true}, {"u2", true, true}, {"u3", true, true}}, {{false, "b", false}},
         {{"a", false, false}, {"u1", true, true}, {"u2", true, true}, {"u3", true, true}, {"b", false, false}}},
        {"a warning is never merged into", {warn}, {{false, "next", false}}, {warn, {"next", false, false}}},
        {"the search stops at the newest open one",
         {{"old", false, false}, {"new", false, false}}, {{false, "+", true}},
         {{"old", false, false}, {"+", false, true}}},
    };
    // Each row starts from its own captions and applies its pushes in order.
    for (const auto& c : cases) {
        voice::CallShared call;
        call.captions = c.before;
        for (const auto& p : c.pushes) voice::push_caption(call, p.from_user, p.text, p.done);
        EXPECT_EQ(call.captions, c.after) << c.name;
    }
}

// error_text uses error.message only when it is a string; any other shape gives the fixed
// fallback. A message that contains key-like text (with "sk-" or "ek_") also gives the fallback.
// Line feeds, escape and DEL bytes are removed while the printable rest is kept, so
// "two\nlines\x1b[2J\x7f" becomes "twolines[2J".
TEST(ErrorText, MessageOrFallback) {
    const std::string fallback = "Something went wrong on this call.";
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {{{"error", {{"message", "Rate limit"}}}}, "Rate limit"},
        {{{"error", {{"code", "x"}}}}, fallback},
        {{{"error", {{"message", 5}}}}, fallback},
        {{{"error", "flat"}}, fallback},
        {{{"error", {{"message", "Incorrect key sk-proj-abcd"}}}}, fallback},
        {{{"error", {{"message", "client key ek_123 expired"}}}}, fallback},
        {{{"error", {{"message", "two\nlines\x1b[2J\x7f"}}}}, "twolines[2J"},
    };
    // The event's dump names the failing row.
    for (const auto& [event, text] : cases) EXPECT_EQ(voice::error_text(event), text) << event.dump();
}

TEST(CallEvents, SessionUpdateGolden) {
    // The seventh field, full_duplex, is false here, which selects far_field noise reduction.
    // nlohmann::json orders object keys alphabetically, so the golden dump is stable.
    voice::CallConfig config{"k", "m", "alloy", "Be brief.", 0.85f, 10, false, true};
    EXPECT_EQ(voice::session_update_event(config).dump(),
              R"({"session":{"audio":{"input":{"format":{"rate":24000,"type":"audio/pcm"},)"
              R"("noise_reduction":{"type":"far_field"},"transcription":{"model":"gpt-4o-mini-transcribe"},)"
              R"("turn_detection":{"prefix_padding_ms":300,"silence_duration_ms":650,"threshold":0.6,)"
              R"("type":"server_vad"}},"output":{"format":{"rate":24000,"type":"audio/pcm"},"speed":0.85,)"
              R"("voice":"alloy"}},"instructions":"Be brief.","output_modalities":["audio"],"type":"realtime"},)"
              R"("type":"session.update"})");
    // Turning full duplex on switches noise reduction to near_field. A requested speed of 3.0
    // comes out as 1.5, so the speed is capped there.
    config.full_duplex = true;
    config.speed = 3.0f;
    const auto update = voice::session_update_event(config);
    EXPECT_EQ(update["session"]["audio"]["input"]["noise_reduction"]["type"], "near_field");
    EXPECT_EQ(update["session"]["audio"]["output"]["speed"].dump(), "1.5");
}

TEST(CallEvents, WrapUpGolden) {
    // Only the prompt's length is pinned. The item event embeds the prompt through JSON string
    // encoding, so quotes and line feeds in it arrive escaped.
    EXPECT_EQ(voice::hang_up_prompt().size(), 668u);
    EXPECT_EQ(voice::wrap_up_item_event().dump(),
              R"({"item":{"content":[{"text":)" + nlohmann::json(voice::hang_up_prompt()).dump() +
                  R"(,"type":"input_text"}],"role":"user","type":"message"},"type":"conversation.item.create"})");
    // The wrap-up response asks for text output only.
    EXPECT_EQ(voice::wrap_up_response_event().dump(),
              R"({"response":{"output_modalities":["text"]},"type":"response.create"})");
}

// The arguments are the pane title, the project, the call language and the pane's earlier
// conversation. The conversation is placed verbatim, with its spaces and line feeds kept, between
// the two delimiter lines at the very end.
TEST(Instructions, ProjectAndConversation) {
    const std::string text = voice::instructions("~/w: claude", "Web", "Hebrew", "\n user: hi \n");
    EXPECT_TRUE(text.starts_with("You are the assistant working in the terminal pane \"~/w: claude\" in the project "
                                 "\"Web\". The user switched"));
    EXPECT_NE(text.find("(\"you should...\", \"let's...\")"), std::string::npos);
    EXPECT_NE(text.find("\n\nOpen the call in Hebrew. Once"), std::string::npos);
    EXPECT_TRUE(text.ends_with("Never make up history.\n\n--- pane conversation ---\n\n user: hi \n\n--- end ---"));

    // An empty project drops the project clause. A conversation that is only whitespace gives the
    // fixed placeholder line instead of the delimited block.
    const std::string bare = voice::instructions("t", "", "English", " \n\t");
    EXPECT_TRUE(bare.starts_with("You are the assistant working in the terminal pane \"t\". The user"));
    EXPECT_TRUE(bare.ends_with("Never make up history.\n\n(No earlier conversation in this pane.)"));
    // Counting line feeds pins the paragraph layout of the bare text.
    EXPECT_EQ(std::count(bare.begin(), bare.end(), '\n'), 10);  // five paragraphs, then the line
}

}  // namespace
