/*
 * Checks the quoting helpers in two ways: against the exact text each should give, and by handing
 * that text to a real sh or bash through shell_reads and comparing what printf prints with the
 * input. shell_quote wraps text in single quotes, shell_quote_operand also keeps a dash off the
 * front of the word, and shell_escape_path backslash-escapes a path or falls back to one $'...'
 * word. user_picks_session looks for session-choosing flags in an argument string. The round trip
 * through a shell shows that the quoted form means the input, not just that it matches a stored
 * string.
 */
#include <gtest/gtest.h>

#include "process/shell_quote.h"
#include "support/run_command.h"

namespace {

// What a shell makes of `word` as the argument of printf %s.
std::string shell_reads(const std::string& shell, const std::string& word) {
    // The whole printf command is quoted again, so `-c` gets it as one argument and the inner
    // shell parses `word` as a user's shell would. printf %s prints its arguments run together
    // with no newline, so a word that split at a space shows up as a missing space.
    return testing_support::run_command(shell + " -c " + app::shell_quote("printf %s " + word)).output;
}

}  // namespace

// A single quote cannot appear inside single quotes, so each one closes the quotes, adds \' and
// reopens them: it's becomes 'it'\''s'. Empty text must still give '' so the shell sees one empty
// argument.
TEST(ShellQuote, SingleQuotesWithQuotesSpliced) {
    struct Case {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", R"('it'\''s')"},
        {"''", R"(''\'''\''')"},
        {"$HOME `x` \"y\" \\n", "'$HOME `x` \"y\" \\n'"},
        {"two\nlines", "'two\nlines'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::shell_quote(c.text), c.quoted) << c.text;
        EXPECT_EQ(shell_reads("sh", app::shell_quote(c.text)), c.text) << c.text;
    }
}

// A leading dash would be read as an option by the receiving program, so the expected form puts a
// space inside the quotes before it. A dash later in the text is left alone.
TEST(ShellQuote, OperandNeverStartsWithADash) {
    EXPECT_EQ(app::shell_quote_operand("Fix the tests"), "'Fix the tests'");
    EXPECT_EQ(app::shell_quote_operand("--dangerously-skip-permissions"), "' --dangerously-skip-permissions'");
    EXPECT_EQ(app::shell_quote_operand("-"), "' -'");
    EXPECT_EQ(app::shell_quote_operand("a -b"), "'a -b'");
}

TEST(ShellEscapePath, EscapesShellCharactersAndKeepsTheRest) {
    struct Case {
        const char* path;
        const char* escaped;
    } cases[] = {
        {"/tmp/my file (1).txt", R"(/tmp/my\ file\ \(1\).txt)"},
        {"/home/ana/Café/naïve~1.md", "/home/ana/Café/naïve~1.md"},
        {R"(/x/'"\&;$`!*?[]{}<>|#)", R"(/x/\'\"\\\&\;\$\`\!\*\?\[\]\{\}\<\>\|\#)"},
        {"/x/a=b,c%d^e+f:g@h", "/x/a=b,c%d^e+f:g@h"},
        {"-rf", "./-rf"},
        {"~root/x", R"(\~root/x)"},
        {"/x/\xE2\x80\xA8sep", "/x/\xE2\x80\xA8sep"},  // U+2028 is text, not a key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::shell_escape_path(c.path), c.escaped) << c.path;
        // A path starting with a dash is expected back with ./ in front, which names the same file
        // from the current folder, so the round trip compares against that form.
        std::string same_file = c.path[0] == '-' ? std::string("./") + c.path : c.path;
        for (const char* shell : {"sh", "bash"})
            EXPECT_EQ(shell_reads(shell, app::shell_escape_path(c.path)), same_file) << shell << " " << c.path;
    }
}

TEST(ShellEscapePath, ControlCharactersAndBrokenUtf8BecomeOneAnsiCWord) {
    struct Case {
        std::string path;
        const char* escaped;
    } cases[] = {
        {"/tmp/a\ntouch /tmp/pwned", R"($'/tmp/a\x0atouch /tmp/pwned')"},
        {"/tmp/tab\there", R"($'/tmp/tab\x09here')"},
        {"/tmp/\x1b[31mred", R"($'/tmp/\x1b[31mred')"},
        {"/tmp/del\x7f", R"($'/tmp/del\x7f')"},
        {"/tmp/c1\xC2\x9B"
         "1m",
         R"($'/tmp/c1\xc2\x9b1m')"},
        {"/tmp/bad\xFF\xC3", R"($'/tmp/bad\xff\xc3')"},
        {"/tmp/it's a\\b!\r", R"($'/tmp/it\'s a\\b\x21\x0d')"},
        {"-x\n", R"($'./-x\x0a')"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::shell_escape_path(c.path), c.escaped);
        std::string same_file = c.path[0] == '-' ? "./" + c.path : c.path;
        EXPECT_EQ(shell_reads("bash", app::shell_escape_path(c.path)), same_file) << c.escaped;
    }
}

// A flag counts only as a whole word: --resumed, -rc and a quoted '--resume' pick nothing. A tab
// and the two non-ASCII spaces shown do split words.
TEST(UserPicksSession, WholeWordsOnly) {
    struct Case {
        const char* args;
        bool picks;
    } cases[] = {
        {"", false},
        {"--continue", true},
        {"--model opus -c", true},
        {"-r", true},
        {"--resume=abc", true},
        {"--session-id=abc", true},
        {"--resumed", false},
        {"--session-id\tabc", true},
        {"--fork-session", false},  // forks the conversation resumed; picks none
        {"--dangerously-skip-permissions", false},
        {"x\xC2\xA0--resume", true},  // no-break space separates words
        {"x\xE3\x80\x80-c", true},    // so does the ideographic space
        {"'--resume'", false},
        {"-rc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::user_picks_session(c.args), c.picks) << c.args;
}
