// What the guard passes on to libvterm, read straight from its sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/vt_guard.h"

namespace term {
namespace {

// Records what the guard lets through: passed bytes and the final byte of a screen-alignment
// sequence are appended to passed in order. The other callbacks give fixed answers, with repeat
// allowed and margins mode off.
struct Recorder : VtGuard::Sink {
    std::string passed;
    void bytes(std::string_view b) override { passed += b; }
    void cursor_restored() override {}
    void screen_alignment(std::string_view final_byte) override { passed += final_byte; }
    bool may_repeat() override { return true; }
    bool margins_mode() override { return false; }
    void reply(std::string_view) override {}
};

// Concatenates s n times; an n of zero or less gives an empty string.
std::string times(int n, const std::string& s) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}

// libvterm appends every mark after a glyph to one buffer it scans on each write: a character
// keeps the marks a cell holds (five), the rest never reach libvterm.
TEST(VtGuard, KeepsRunsOfCombiningMarksBounded) {
    // The marks are raw UTF-8 bytes. In the split case, an acute's two bytes arrive in separate
    // blocks yet count as one mark, so 4 + 1 + 3 marks trim to 5.
    const std::string acute = "\xcc\x81", vector_arrow = "\xe2\x83\x97", e_acute = "\xc3\xa9";
    const std::string hebrew_point = "\xd6\xb0", extended_mark = "\xe1\xaa\xb0";  // U+05B0; U+1AB0
    // Each case's blocks go to the guard as separate reads, in order, and the concatenation of
    // everything the sink saw must equal passed.
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::string passed;
    } cases[] = {
        {"three marks kept whole", {"e" + times(3, acute)}, "e" + times(3, acute)},
        {"fifty marks", {"e" + times(50, acute)}, "e" + times(5, acute)},
        {"marks of three bytes", {"a" + times(9, vector_arrow)}, "a" + times(5, vector_arrow)},
        {"marks after a letter with points", {"\xd7\xa9" + times(8, hebrew_point)}, "\xd7\xa9" + times(5, hebrew_point)},
        {"marks split across reads, one byte at a time",
         {"e" + times(4, acute) + "\xcc", "\x81", "\xcc", "\x81" + times(3, acute)}, "e" + times(5, acute)},
        {"a new base starts afresh",
         {"e" + times(7, acute) + "a" + times(6, acute) + e_acute + times(6, acute)},
         "e" + times(5, acute) + "a" + times(5, acute) + e_acute + times(5, acute)},
        {"marks after a colour change still count",
         {"e" + times(3, acute) + "\x1b[1m" + times(3, acute)}, "e" + times(3, acute) + "\x1b[1m" + times(2, acute)},
        {"marks after a carriage return still count",
         {"e" + times(4, acute) + "\r" + times(2, acute)}, "e" + times(4, acute) + "\r" + acute},
        {"a mark split around an escape",
         {"e" + times(5, acute) + "\xcc", "\x1b[1m\x81" "x"}, "e" + times(5, acute) + "\x1b[1mx"},
        {"a cut-short sequence is a character of its own",
         {"e" + times(5, acute) + "\xcc", acute}, "e" + times(5, acute) + "\xcc" + acute},
        {"a character libvterm does not take for a mark",
         {"a" + times(7, extended_mark)}, "a" + times(7, extended_mark)},
        {"marks inside a title are not text", {"e" + times(5, acute) + "\x1b]0;" + times(9, acute) + "\x07" + acute},
         "e" + times(5, acute) + "\x1b]0;" + times(9, acute) + "\x07"},
    };
    // A new guard and sink for each case, so no partial sequence or mark count carries over from
    // one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VtGuard guard;
        Recorder sink;
        for (const std::string& b : c.blocks) guard.filter(b, sink);
        EXPECT_EQ(sink.passed, c.passed);
    }
}

}  // namespace
}  // namespace term
