#include <algorithm>
#include <cstdint>
#include <vector>

#include "limits/limits.h"
#include "targets.h"
#include "term/activity.h"
#include "term/screen.h"
#include "term/text_digest.h"

namespace fuzz {

namespace {
// The sizes a pane takes in the program: from one cell up to a large window on a 4K display,
// mostly the sizes of a pane in a grid of several (small screens run faster).
constexpr uint16_t kMaxRows = 200, kMaxCols = 500;

uint16_t rows_of(uint8_t b) { return uint16_t(b < 224 ? 1 + b % 60 : 1 + (b * 7) % kMaxRows); }
uint16_t cols_of(uint8_t b) { return uint16_t(b < 224 ? 1 + b % 160 : 1 + (b * 7) % kMaxCols); }
}  // namespace

// Input: rows, cols, block size, then the stream. "\xff\xfe" R C inside the stream resizes to
// rows_of(R) × cols_of(C); the stream between resizes is fed in blocks of the given size, so
// sequences are split at every kind of place.
void screen(std::string_view data) {
    if (data.size() < 3) return;
    term::Screen s(rows_of(uint8_t(data[0])), cols_of(uint8_t(data[1])), 200);
    size_t block = 1 + uint8_t(data[2]) % 64;
    if (uint8_t(data[2]) >= 192) block = data.size();  // now and then everything at once
    std::string_view rest = data.substr(3);
    // The terminal judges what the output showed, and what a resize is to redraw.
    term::Activity activity;
    uint64_t now = 0;
    while (!rest.empty()) {
        size_t mark = rest.find("\xff\xfe");
        std::string_view part = rest.substr(0, mark);
        for (size_t at = 0; at < part.size(); at += block) s.feed(part.substr(at, block));
        // The digest kept from the changed rows must be the digest of the whole text.
        const std::string live = s.live_text();
        if (s.live_digest() != term::TextDigest::of(live)) __builtin_trap();
        activity.seen(live, now += 100);
        if (mark == std::string_view::npos || mark + 4 > rest.size()) break;
        activity.resizing(s.recent_text(s.rows()), now);
        s.resize(rows_of(uint8_t(rest[mark + 2])), cols_of(uint8_t(rest[mark + 3])));
        rest = rest.substr(mark + 4);
    }
    // Everything the program reads back from the model after output, and its readers of the text.
    std::string text = s.live_text();
    (void)limits::question(text);
    (void)limits::detect(text, 1'765'000'000'000);
    (void)limits::input_line(text);
    (void)s.text({0, 0}, {uint16_t(s.rows() - 1), s.cols()});
    s.set_view_offset(3);
    for (uint16_t r = 0; r < s.rows(); ++r) (void)s.row(r);
    (void)s.take_output();
    (void)s.modes();
    term::CursorPos c = s.cursor();
    if (c.row >= s.rows() || c.col >= s.cols()) __builtin_trap();  // the cursor left the screen
    // Every line of the text has the row it starts on, and a limit message stands on one of them.
    const std::vector<uint16_t> starts = s.live_line_rows();
    if (starts.size() != size_t(std::count(text.begin(), text.end(), '\n')) + 1) __builtin_trap();
    if (auto m = limits::limit_message(text); m && m->line >= starts.size()) __builtin_trap();
    (void)limits::sent_line(text, limits::sent_text(s.live_row_unfaint(c.row, c.col), text.substr(0, 64)));
}

}  // namespace fuzz
