/*
 * Builds the fixed terminal screens that screenshot mode shows in its demo tabs, as byte strings
 * with ANSI escape sequences and CRLF line ends, ready to be fed to a terminal as if a program had
 * written them. Small helpers in an unnamed namespace build lines, rounded boxes, tool steps and
 * indented results, and each public screen joins them in order into one string. Only the
 * button-fixing screen takes the `english` flag, through demo_texts; the other two are English
 * only.
 */
#include "app/demo_screens.h"

#include <initializer_list>
#include <string_view>

#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// ANSI SGR sequences: reset, dim and bold, then 24-bit foreground (38;2) and background (48;2)
// colours; every coloured span ends in kReset so no colour leaks into the next one.
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kAccent = "\x1b[38;2;215;119;87m";
constexpr std::string_view kGreen = "\x1b[38;2;78;186;101m";
constexpr std::string_view kRed = "\x1b[38;2;255;107;128m";
constexpr std::string_view kAddedBg = "\x1b[48;2;34;92;43m";
constexpr std::string_view kRemovedBg = "\x1b[48;2;122;41;54m";
constexpr std::string_view kGrey = "\x1b[38;2;153;153;153m";

// Ends with CRLF rather than a lone LF, so that a terminal fed these bytes also goes back to the
// first column.
std::string line(std::string_view text = {}) { return std::string(text) + "\r\n"; }

// A rounded box `width` columns wide around the lines, in the colour.
std::string box(std::initializer_list<std::string_view> lines, std::size_t width, std::string_view colour) {
    // Builds a border row of width columns: a corner, width - 2 dashes and a corner, so at 58 that
    // is 56 dashes.
    auto rule = [&](std::string_view left, std::string_view right) {
        std::string s(left);
        for (std::size_t i = 0; i < width - 2; ++i) s += "─";
        return s + std::string(right);
    };
    std::string out = std::string(colour) + line(rule("╭", "╮"));
    for (std::string_view text : lines) {
        std::string row = "│ " + std::string(text);
        // The "│ " prefix takes 2 columns, and the text is counted with utf8_text::length rather
        // than by its bytes, since characters such as ✻ are several bytes each.
        std::size_t used = 2 + utf8_text::length(text);
        // Pads up to column width - 1 so that the closing "│" lands on the last column; text
        // already that long gets no padding and pushes the border out.
        for (; used < width - 1; ++used) row += ' ';
        out += line(row + "│");
    }
    // The colour is set once before the top border and reset only after the bottom one, so the
    // borders and the text inside share it.
    return out + line(rule("╰", "╯")) + std::string(kReset);
}

// A 58-column box in the accent colour, followed by a blank line.
std::string welcome() {
    return box({"✻ Welcome to Claude Code!", "", "  /help for help, /status for your current setup", "",
                "  cwd: ~/Projects/my-website"},
               58, kAccent) +
           line();
}

// A tool call as a green bullet, the tool name in bold and its argument in brackets, for example
// "● Read(src/components/Hero.tsx)".
std::string step(std::string_view tool, std::string_view argument) {
    return std::string(kGreen) + "●" + std::string(kReset) + " " + std::string(kBold) + std::string(tool) +
           std::string(kReset) + "(" + std::string(argument) + ")\r\n";
}

// A grey "⎿" line indented by two spaces, the form a tool's outcome takes under its step.
std::string result(std::string_view text) {
    return "  " + std::string(kGrey) + "⎿  " + std::string(text) + std::string(kReset) + "\r\n";
}

}  // namespace

// The fields are filled in declaration order: prompt, answer, message, caption; the screens here
// use only prompt and answer.
DemoTexts demo_texts(bool english) {
    if (english)
        return {"fix the home page button and add a test", "The button is fixed. Now adding a test.",
                "Add a mobile test too", "Let's send an email alert when a retry fails three times"};
    return {"תקן את הכפתור בעמוד הבית ותוסיף בדיקה", "הכפתור תוקן. עכשיו אני מוסיף בדיקה.", "תוסיף גם בדיקה למובייל",
            "בוא נוסיף התראה במייל כשניסיון נכשל שלוש פעמים"};
}

// Ends without a line break, so that the cursor stays after "(esc to interrupt)", where a working
// agent's status line would leave it.
std::string demo_screen_fix_button(bool english) {
    DemoTexts texts = demo_texts(english);
    std::string s = welcome();
    s += line(std::string(kGrey) + "> " + std::string(kReset) + texts.prompt) + line();
    s += step("Read", "src/components/Hero.tsx") + result("Read 48 lines") + line();
    s += step("Update", "src/components/Hero.tsx");
    s += result("Updated src/components/Hero.tsx with 2 additions and 1 removal");
    // The removed line and the two added lines are indented seven spaces under the result, each on
    // its own background colour.
    s += line("       " + std::string(kRemovedBg) + "21 -      <button className=\"cta\">" + std::string(kReset));
    s += line("       " + std::string(kAddedBg) + "21 +      <button className=\"cta\" type=\"button\"" +
              std::string(kReset));
    s += line("       " + std::string(kAddedBg) + "22 +        onClick={() => navigate(\"/signup\")}>" +
              std::string(kReset));
    s += line();
    s += std::string(kGreen) + "● " + std::string(kReset) + line(texts.answer) + line();
    s += std::string(kAccent) + "✻ Writing tests… " + std::string(kReset) + std::string(kDim) + "(esc to interrupt)" +
         std::string(kReset);
    return s;
}

// Closes with an empty grey input box, so that the agent looks done and waiting for the next
// prompt.
std::string demo_screen_webhook() {
    std::string s = welcome();
    s +=
        line(std::string(kGrey) + "> " + std::string(kReset) + "refactor the payment webhook and add retries") + line();
    s += std::string(kGreen) + "● " + std::string(kReset) + line("I'll do it in three steps:");
    s += line("  " + std::string(kGreen) + "☒" + std::string(kReset) +
              " Move the signature check into verifySignature()");
    s += line("  " + std::string(kGreen) + "☒" + std::string(kReset) +
              " Retry failed deliveries with exponential backoff");
    s += line("  " + std::string(kGreen) + "☒" + std::string(kReset) + " Cover both with tests") + line();
    s += step("Bash", "npm run build");
    s += result("> my-website@1.4.0 build");
    s += line("     " + std::string(kGreen) + "✓ Compiled successfully" + std::string(kReset)) + line();
    s += std::string(kGreen) + "● " + std::string(kReset) + line("All three steps are done and the build passes.") +
         line();
    s += box({">"}, 58, kGrey);
    return s;
}

std::string demo_screen_git_status() {
    // The folder part of the prompt is coloured with its own 24-bit sequence inline rather than
    // with one of the named constants.
    std::string prompt = std::string(kGreen) + "demo@studio" + std::string(kReset) + ":" + "\x1b[38;2;97;175;239m" +
                         "~/Projects/my-website" + std::string(kReset) + "$ ";
    std::string s = line(prompt + "git status");
    s += line("On branch main");
    s += line("Your branch is up to date with 'origin/main'.") + line();
    s += line("Changes not staged for commit:");
    s += line("  (use \"git add <file>...\" to update what will be committed)");
    s += line("  (use \"git restore <file>...\" to discard changes in working directory)");
    s += line("        " + std::string(kRed) + "modified:   src/components/Hero.tsx" + std::string(kReset));
    s += line("        " + std::string(kRed) + "modified:   src/api/webhook.ts" + std::string(kReset)) + line();
    s += line("no changes added to commit (use \"git add\" and/or \"git commit -a\")");
    // Only the prompt comes last, with no line break, so that the cursor waits after it as it
    // would in a shell.
    s += prompt;
    return s;
}

}  // namespace app
