/*
 * Hashes UTF-8 text by adding each decoded code point to a fresh digest.
 */
#include "term/text_digest.h"

#include "utf8_text/utf8_text.h"

namespace term {

uint64_t TextDigest::of(std::string_view text) {
    TextDigest d;
    for (size_t pos = 0; pos < text.size();) d.add(utf8_text::next(text, pos));
    return d.value();
}

}  // namespace term
