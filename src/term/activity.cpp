#include "term/activity.h"

#include <locale.h>
#include <wctype.h>

#include "utf8_text/utf8_text.h"

namespace term {

namespace {

bool word_char(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8 && iswalnum_l(wint_t(c), utf8);
}

// Runs of letters and digits: what a redraw at another width shows again, wrapped or boxed anew.
template <typename Each>
void each_word(std::string_view text, Each each) {
    std::string word;
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t c = utf8_text::next(text, pos);
        if (word_char(c)) {
            word.append(text.substr(start, pos - start));
            continue;
        }
        if (!word.empty() && !each(word)) return;
        word.clear();
    }
    if (!word.empty()) each(word);
}

}  // namespace

bool Activity::changed(uint64_t digest, uint64_t now_ms, const std::string* text) {
    bool work;
    if (text) {
        work = false;
        each_word(*text, [&](const std::string& w) {
            work = !known_words_.contains(w);
            return !work;
        });
        // What this redraw showed is known for the next one.
        if (work) each_word(*text, [&](const std::string& w) { return known_words_.insert(w), true; });
    } else {
        work = !has_before_ || digest != before_;
    }
    before_ = shown_;
    has_before_ = true;
    shown_ = digest;
    if (work) last_work_ms_ = now_ms;
    return true;
}

void Activity::resizing(std::string_view text, uint64_t now_ms) {
    // Resizes in a row (a dragged splitter) redraw over each other: the words of the first still count.
    if (now_ms >= redraw_until_ms_) known_words_.clear();
    each_word(text, [&](const std::string& w) { return known_words_.insert(w), true; });
    redraw_until_ms_ = now_ms + kRedrawSettleMs;
}

}  // namespace term
