// The digest the screen keeps of its text from the rows that changed: it must be the digest of
// the text, whatever changed the cells.
#include "term/text_digest.h"

#include <gtest/gtest.h>

#include <random>

#include "support/recordings.h"
#include "term/screen.h"

namespace term {
namespace {

// Digests each piece alone, one code point per byte, then joins the piece digests in order.
uint64_t digest_of_pieces(std::initializer_list<std::string_view> pieces) {
    TextDigest all;
    for (std::string_view piece : pieces) {
        TextDigest d;
        for (char c : piece) d.add(char32_t(c));
        all.add(d);
    }
    return all.value();
}

TEST(TextDigest, PiecesJoinedGiveTheWholeTextsDigest) {
    // Joined, {"ab", "", "c\n", "def"} is "abc\ndef", so the empty piece must add nothing and the
    // line break counts like any other character.
    EXPECT_EQ(digest_of_pieces({"ab", "", "c\n", "def"}), TextDigest::of("abc\ndef"));
    // With no pieces the result is a fresh digest's value, which must match the empty text's.
    EXPECT_EQ(digest_of_pieces({}), TextDigest::of(""));
    // Where the pieces are cut does not matter; what they hold does.
    EXPECT_EQ(digest_of_pieces({"a", "bc"}), digest_of_pieces({"ab", "c"}));
    // Order and trailing blanks both change the digest, as does a non-ASCII character in the place
    // of a blank.
    EXPECT_NE(TextDigest::of("ab"), TextDigest::of("ba"));
    EXPECT_NE(TextDigest::of("a"), TextDigest::of("a "));
    EXPECT_NE(TextDigest::of("● Bash"), TextDigest::of("  Bash"));
    // Code points as UTF-8 text holds them: one that has no UTF-8 form is U+FFFD.
    TextDigest surrogate;
    surrogate.add(U'x');
    surrogate.add(char32_t(0xD800));
    EXPECT_EQ(surrogate.value(), TextDigest::of("x\xEF\xBF\xBD"));
}

// Compares the digest the screen keeps as rows change with one computed afresh over its live text.
void expect_digest_of_text(Screen& s, const std::string& what) {
    EXPECT_EQ(s.live_digest(), TextDigest::of(s.live_text())) << what << "\n" << s.live_text();
}

TEST(TextDigest, TheScreensDigestFollowsEveryWayItsCellsChange) {
    struct Step {
        const char* what;
        std::string bytes;
    } steps[] = {
        {"lines", "one\r\ntwo\r\nthree"},
        {"the same cell written again in another colour", "\x1b[1;1H\x1b[31mo\x1b[0m"},
        {"a character over another", "\x1b[2;2HW"},
        {"a full screen scrolled", "\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"},
        {"a region scrolled up and down", "\x1b[2;4r\x1b[4;1H\nup\x1b[2;1H\x1bMdown\x1b[r"},
        {"lines inserted and deleted", "\x1b[3;1H\x1b[2Lins\x1b[1;1H\x1b[1M"},
        {"characters inserted and deleted", "\x1b[1;1Habcdef\x1b[1;3H\x1b[2@\x1b[1;2H\x1b[3P"},
        {"erased in the line, to the end of the screen, in place", "\x1b[2;3H\x1b[K\x1b[4;1H\x1b[J\x1b[1;1H\x1b[2X"},
        {"a line wrapped", "\x1b[5;1H0123456789abcdefghijkl"},
        {"the wrapped line's end erased", "\x1b[6;1H\x1b[2K"},
        {"a wide character that does not fit and wraps early", "\x1b[3;1H012345678中文"},
        {"a wide character halved", "\x1b[4;10Hx"},
        {"combining marks", "\x1b[2;1He\xcc\x81\xcc\xa3 a\xcc\x8a"},
        {"a repeated character", "\x1b[1;1Hz\x1b[5b"},
        {"the alternate screen", "\x1b[?1049h\x1b[2;2Halt"},
        {"the alternate screen cleared", "\x1b[2J\x1b[1;1Hclean"},
        {"back on the main screen", "\x1b[?1049l"},
        {"the screen filled with E", "\x1b#8"},
        {"the screen erased", "\x1b[2J"},
        {"trailing blanks on a line, blanks inside", "\x1b[1;1Ha  b   "},
    };
    // Six rows of ten columns: the 22 characters written on row 5 fill 10, 10 and 2 cells, and
    // "012345678" leaves one column, too few for a wide character.
    Screen s(6, 10);
    expect_digest_of_text(s, "empty");
    // Steps run in order on one screen, so each acts on what the ones before left, and the digest
    // is checked after each.
    for (const auto& step : steps) {
        s.feed(step.bytes);
        expect_digest_of_text(s, step.what);
    }
    // A new size lays the rows out anew.
    for (auto [rows, cols] : {std::pair{4, 7}, std::pair{9, 12}, std::pair{9, 5}}) {
        // Shrinks to 4 by 7, grows to 9 by 12, narrows to 9 by 5; the 33-character line written
        // after each wraps on the new width.
        s.resize(uint16_t(rows), uint16_t(cols));
        expect_digest_of_text(s, "resized");
        s.feed("\x1b[1;1Hafter resize, long enough to wrap");
        expect_digest_of_text(s, "written after the resize");
    }
}

TEST(TextDigest, TheScreensDigestFollowsTheRecordedAgentsWhereverABatchEnds) {
    for (const char* recording :
         {"claude_permission_blink", "claude_turn_resized", "codex_limit_popup", "claude_weekly_limit_menu"}) {
        SCOPED_TRACE(recording);
        // A fixed seed makes the batch cuts the same on every run.
        std::mt19937 random(7);
        std::unique_ptr<Screen> s;
        for (const auto& r : testing_support::read_recording(recording)) {
            using Kind = testing_support::Recorded::Kind;
            // A Size record starts a new screen; a Resize relies on one having come first.
            if (r.kind == Kind::Size) s = std::make_unique<Screen>(r.rows, r.cols);
            if (r.kind == Kind::Resize) s->resize(r.rows, r.cols);
            if (r.kind != Kind::Output) continue;
            for (size_t at = 0; at < r.bytes.size();) {
                // Batches of 1 to 300 bytes, so cuts fall inside escape sequences and multi-byte
                // characters; the digest must hold after each partial batch.
                size_t n = 1 + random() % 300;
                s->feed(std::string_view(r.bytes).substr(at, n));
                at += n;
                ASSERT_EQ(s->live_digest(), TextDigest::of(s->live_text())) << r.ms << "\n" << s->live_text();
            }
        }
    }
}

}  // namespace
}  // namespace term
