// What tells that an entry of a conversation file is the message sent from a tab.
#include "answers/search.h"
#include "utf8_text/utf8_text.h"

namespace answers {

namespace {

std::string collapsed(std::string_view text) {
    std::string out;
    for (std::string_view word : utf8_text::split_white_space(text)) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::string_view first_word(std::string_view text) { return text.substr(0, text.find(' ')); }

}  // namespace

bool same_message(std::string_view sent, std::string_view recorded) {
    const std::string a = collapsed(sent), b = collapsed(recorded);
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    return utf8_text::length(shorter) >= kWithinChars && longer.find(shorter) != std::string::npos;
}

bool records(const Search& search, const Event& entry, std::uint64_t file_mtime_ms) {
    const std::uint64_t at = entry.at_ms ? entry.at_ms : file_mtime_ms;
    if (at + kSlackMs < search.sent_ms) return false;
    if (entry.kind == Event::Kind::Sent) return same_message(search.text, entry.text);
    if (entry.kind != Event::Kind::Command) return false;
    const std::string sent = collapsed(search.text);
    return sent.starts_with('/') && first_word(sent) == first_word(collapsed(entry.text));
}

}  // namespace answers
