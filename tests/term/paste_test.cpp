/*
 * Checks three paste helpers. sanitize_pasted strips whatever could end a bracketed paste or act
 * as a key. paste_bytes frames the result according to the program's bracketed-paste mode, and
 * stage_bytes always frames it.
 */
#include "term/paste.h"

#include <gtest/gtest.h>

namespace term {
namespace {

// Only the ESC of an escape sequence is removed, so its remaining characters stay as text. A
// marker built from pieces around another marker collapses into plain text once the inner marker
// goes.
TEST(SanitizePasted, HostileTextCanNeitherEndThePasteNorTypeKeys) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain text stays", "ls -la\tfoo", "ls -la\tfoo"},
        {"CR LF and lone CR become LF", "a\r\nb\rc\n", "a\nb\nc\n"},
        {"the end marker goes", "x\x1b[201~rm -rf ~\n", "xrm -rf ~\n"},
        {"the start marker goes", "\x1b[200~y", "y"},
        {"a marker split by another marker leaves no ESC", "\x1b[20\x1b[201~1~z", "[201~z"},
        {"other escapes lose their ESC",
         "\x1b[31mred\x1b"
         "OA",
         "[31mredOA"},
        {"C0 controls go: ^C ^D ^U BEL BS NUL", std::string("a\x03\x04\x15\x07\x08", 6) + std::string(1, '\0') + "b",
         "ab"},
        {"DEL goes",
         "a\x7f"
         "b",
         "ab"},
        {"C1 controls go (CSI as U+009B)",
         "a\xc2\x9b"
         "201~b",
         "a201~b"},
        {"Hebrew and symbols stay", "שלום ⏺ │", "שלום ⏺ │"},
        {"invalid UTF-8 becomes U+FFFD",
         "a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(sanitize_pasted(c.in), c.out) << c.what;
}

TEST(PasteBytes, BracketedOrLineEndsAsEnter) {
    EXPECT_EQ(paste_bytes("one\r\ntwo", true), "\x1b[200~one\ntwo\x1b[201~");
    // Unbracketed, each line end turns into CR, so it acts as Enter.
    EXPECT_EQ(paste_bytes("one\r\ntwo", false), "one\rtwo");
    EXPECT_EQ(paste_bytes("evil\x1b[201~\x1b[B\n", true), "\x1b[200~evil[B\n\x1b[201~");
    EXPECT_EQ(paste_bytes("evil\x1b[201~\x1b[B\n", false), "evil[B\r");
}

// The text is sanitized before framing, so an end marker inside cannot close the paste early.
TEST(StageBytes, AlwaysBracketed) {
    EXPECT_EQ(stage_bytes("summary\r\nline \x1b[201~two"), "\x1b[200~summary\nline two\x1b[201~");
}

}  // namespace
}  // namespace term
