#include "painters/painters.h"
#include "painters/elide_middle.h"

#include <vector>

namespace app {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string elide(std::string_view text, std::size_t n) {
    // A text of at most n bytes has at most n characters.
    if (text.size() <= n) return std::string(text);
    std::size_t count = 0;
    std::size_t cut = text.size();  // byte offset where character n − 1 begins
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (continuation(text[i])) continue;
        if (n > 0 && count == n - 1) cut = i;
        if (++count > n) break;
    }
    if (count <= n) return std::string(text);
    std::string out(text.substr(0, n == 0 ? 0 : cut));
    out += "\u2026";
    return out;
}

std::string elide_middle(std::string_view text, std::size_t n) {
    if (text.size() <= n) return std::string(text);
    std::vector<std::size_t> starts;  // byte offset of every character
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!continuation(text[i])) starts.push_back(i);
    if (starts.size() <= n) return std::string(text);
    if (n <= 1) return "\u2026";
    const std::size_t tail = (n - 1) / 2, head = n - 1 - tail;
    const std::size_t end = tail == 0 ? text.size() : starts[starts.size() - tail];
    return std::string(text.substr(0, starts[head])) + "\u2026" + std::string(text.substr(end));
}

}  // namespace app
