// What tells that a conversation file records the message sent from a tab.
#include "answers/search.h"
#include "utf8_text/utf8_text.h"

namespace answers {

namespace {

// Joins the words with single spaces, so "a \n  b" and "a b" compare equal.
std::string collapsed(std::string_view text) {
    std::string out;
    for (std::string_view word : utf8_text::split_white_space(text)) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::string_view first_word(std::string_view text) { return text.substr(0, text.find(' ')); }

bool begins_with(const Search& search, const Said& first) {
    // Only a Command entry counts, written no earlier than kSlackMs before sending: for a message
    // sent at 10'000, a first entry at 8'000 or later.
    if (first.kind != Event::Kind::Command || first.at_ms + kSlackMs < search.sent_ms) return false;
    // Only first words are compared, so "/resume abc" as sent matches a recorded "/resume".
    return first_word(collapsed(search.text)) == first_word(collapsed(first.text));
}

bool says(const Search& search, const Said& said) {
    return said.kind == Event::Kind::Sent && said.at_ms + kSlackMs >= search.sent_ms &&
           said.at_ms <= search.sent_ms + kMomentMs && same_message(search.text, said.text);
}

}  // namespace

bool same_message(std::string_view sent, std::string_view recorded) {
    const std::string a = collapsed(sent), b = collapsed(recorded);
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    // Containment needs the shorter text to have at least kWithinChars characters, counted by
    // utf8_text::length, so a short "yes" is not found inside a longer message.
    return utf8_text::length(shorter) >= kWithinChars && longer.find(shorter) != std::string::npos;
}

bool records(const Search& search, const std::optional<Said>& first, const std::deque<Said>& said) {
    // A search that names its session never takes this command path.
    const bool command = search.named.empty() && collapsed(search.text).starts_with('/');
    if (command && first && begins_with(search, *first)) return true;
    // What the agent took for a message is one, whatever it begins with ("/tmp/a.txt is empty").
    for (const Said& entry : said)
        if (says(search, entry)) return true;
    return false;
}

}  // namespace answers
