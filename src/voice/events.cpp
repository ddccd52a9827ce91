/*
 * Builds the JSON client events a call sends: the session setup from a CallConfig and the two
 * events that ask for the written summary at hang-up. The wrap-up item carries the fixed hang-up
 * prompt as a user text message, and the response event asks for text output only, so the summary
 * comes back as text rather than speech.
 */
#include "voice/events.h"

#include <algorithm>

#include "float_text/float_text.h"
#include "voice/start.h"

namespace voice {

const std::string& hang_up_prompt() {
    static const std::string prompt =
        "The user is hanging up. Write a summary of this call in markdown, to be placed in the pane's input box so "
        "they can act on it. Include, where they apply: where things stood when the call began (one or two "
        "sentences, only from what you were told), what was discussed, the decisions made with a one-line reason "
        "each, concrete action items in the second person, and open questions. Write it in the language the call "
        "was held in. Leave out sections that do not apply. Reply with the summary only: no greeting, no \"here is "
        "the summary\", no closing line. Never invent topics that were not said on the call. If nothing actionable "
        "came up, reply with exactly: (no action items)";
    return prompt;
}

nlohmann::json session_update_event(const CallConfig& config) {
    using nlohmann::json;
    // Input and output both use PCM at 24000 to match the wire format; full duplex picks
    // near-field noise reduction, otherwise far-field.
    json input = {
        {"format", {{"type", "audio/pcm"}, {"rate", 24000}}},
        {"transcription", {{"model", "gpt-4o-mini-transcribe"}}},
        {"noise_reduction", {{"type", config.full_duplex ? "near_field" : "far_field"}}},
        {"turn_detection",
         {{"type", "server_vad"}, {"threshold", 0.6}, {"prefix_padding_ms", 300}, {"silence_duration_ms", 650}}},
    };
    json output = {
        {"format", {{"type", "audio/pcm"}, {"rate", 24000}}},
        {"voice", config.voice},
        // Shortest form, so 0.85 goes out as 0.85 and not as the float widened.
        {"speed", app::shortest_double(std::clamp(config.speed, 0.25f, 1.5f))},
    };
    // The session itself produces audio only; the wrap-up response overrides this with text for
    // its single answer.
    return {{"type", "session.update"},
            {"session",
             {{"type", "realtime"},
              {"output_modalities", json::array({"audio"})},
              {"instructions", config.instructions},
              {"audio", {{"input", std::move(input)}, {"output", std::move(output)}}}}}};
}

nlohmann::json wrap_up_item_event() {
    using nlohmann::json;
    return {{"type", "conversation.item.create"},
            {"item",
             {{"type", "message"},
              {"role", "user"},
              {"content", json::array({{{"type", "input_text"}, {"text", hang_up_prompt()}}})}}}};
}

nlohmann::json wrap_up_response_event() {
    return {{"type", "response.create"}, {"response", {{"output_modalities", nlohmann::json::array({"text"})}}}};
}

}  // namespace voice
