/*
 * Keeps a call's caption list, where streamed pieces of text either extend the speaker's open
 * caption or start a new one, and turns a server error event into text the user may see. The
 * locking overload takes the shared mutex and then runs the unlocked one on the call state.
 */
#include "voice/captions.h"

#include <nlohmann/json.hpp>

#include "utf8_text/utf8_text.h"

namespace voice {

void push_caption(CallShared& call, bool from_user, std::string_view text, bool done) {
    auto& captions = call.captions;
    // Walks from the newest caption back; `i-- > 0` stops the unsigned index after 0 without
    // wrapping.
    for (std::size_t i = captions.size(); i-- > 0;) {
        Caption& c = captions[i];
        if (c.from_user != from_user || c.done) continue;
        // Only an open caption of this speaker among the last three entries is continued. With
        // five captions, index 2 qualifies (2 + 3 >= 5) but index 1 does not, so the loop breaks
        // and a new caption is added.
        if (i + 3 >= captions.size()) {
            if (done)
                c.text = text;
            else
                c.text += text;
            c.done = done;
            return;
        }
        break;
    }
    captions.push_back(Caption{std::string(text), from_user, done});
}

void push_caption(Call::Shared& shared, bool from_user, std::string_view text, bool done) {
    std::lock_guard lock(shared.mutex);
    push_caption(shared.call, from_user, text, done);
}

std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = utf8_text::next(text, pos);
        if (!utf8_text::is_control(c)) utf8_text::append(out, c);
    }
    return out;
}

std::string error_text(const nlohmann::json& event) {
    static const std::string kFallback = "Something went wrong on this call.";
    // Each level is checked before it is indexed, so a non-object event or error yields null here
    // rather than a lookup on the wrong type.
    const auto* message = event.is_object() && event.contains("error") && event["error"].is_object() &&
                                  event["error"].contains("message")
                              ? &event["error"]["message"]
                              : nullptr;
    if (!message || !message->is_string()) return kFallback;
    const auto& text = message->get_ref<const std::string&>();
    // Secret keys start "sk-", short-lived client keys "ek_".
    if (text.find("sk-") != std::string::npos || text.find("ek_") != std::string::npos) return kFallback;
    return without_controls(text);
}

}  // namespace voice
