/*
 * Drives compose::Compose through handle_input with synthetic key, text and paste events, and
 * checks text and cursor together as one string with "|" at the cursor. A table covers movement,
 * deletion and line feeds; separate tests cover sending, cancelling, clamping, event order,
 * consumption and pasted or set text.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "compose/compose.h"
#include "gui/input.h"
#include "utf8_text/utf8_text.h"

using compose::Compose;
using compose::Outcome;
using gui::Event;
using gui::Modifiers;

namespace {

// "ab|c": the text with the cursor marked by "|".
Compose box_of(std::string_view marked) {
    // The marker's index in the decoded characters becomes the cursor, so cursors count code
    // points, not UTF-8 bytes; erasing the marker leaves the text it marked.
    std::u32string chars = utf8_text::decode(marked);
    Compose box;
    box.cursor = chars.find(U'|');
    chars.erase(box.cursor, 1);
    box.text = chars;
    return box;
}

// The inverse of box_of: puts "|" back at the cursor and re-encodes, so one string comparison
// checks both text and cursor.
std::string marked(const Compose& box) {
    std::u32string chars = box.text;
    chars.insert(box.cursor, 1, U'|');
    return utf8_text::encode(chars);
}

// One press with no release, alone in a fresh frame; logical is passed through to the key event.
Outcome press(Compose& box, int code, Modifiers mods = {}, char32_t logical = 0) {
    gui::FrameInput input;
    input.push(Event::key_event(code, true, mods, logical));
    return box.handle_input(input);
}

struct KeyCase {
    const char* name;
    const char* before;
    int code;
    Modifiers mods;
    const char* after;
};

const Modifiers none{}, super{.super = true}, alt{.alt = true}, ctrl{.ctrl = true}, shift{.shift = true};

// Right and Left follow the screen: on a right-to-left line Right lowers the index, as "שלו|ם" →
// "של|ום". Up and Down keep the column counted from the line's start and clamp to a shorter line's
// end. Shift on Up and ctrl on End still move like the plain keys, while shift+Left does nothing.
const KeyCase kKeys[] = {
    {"right on a left-to-right line goes forward", "ab|c", GLFW_KEY_RIGHT, none, "abc|"},
    {"left stops at the start", "|abc", GLFW_KEY_LEFT, none, "|abc"},
    {"right stops at the end", "abc|", GLFW_KEY_RIGHT, none, "abc|"},
    {"arrows cross line feeds", "ab|\ncd", GLFW_KEY_RIGHT, none, "ab\n|cd"},
    {"right on a Hebrew line goes towards its start", "שלו|ם", GLFW_KEY_RIGHT, none, "של|ום"},
    {"left on a Hebrew line goes towards its end", "של|ום", GLFW_KEY_LEFT, none, "שלו|ם"},
    {"super+right on a Hebrew line goes to its start", "ab\nשלו|ם", GLFW_KEY_RIGHT, super, "ab\n|שלום"},
    {"super+left on a Hebrew line goes to its end", "ab\nש|לום\ncd", GLFW_KEY_LEFT, super, "ab\nשלום|\ncd"},
    {"super+left on a left-to-right line goes to its start", "ab\ncd|e", GLFW_KEY_LEFT, super, "ab\n|cde"},
    {"digits before a Hebrew letter: the line is right to left", "12 ש|ל", GLFW_KEY_RIGHT, none, "12 |של"},
    {"a Latin letter first: the line is left to right", "a ש|ל", GLFW_KEY_RIGHT, none, "a של|"},
    {"a line of digits reads left to right", "1|23", GLFW_KEY_RIGHT, none, "12|3"},
    {"shift+arrow does nothing (there is no selection)", "a|bc", GLFW_KEY_LEFT, shift, "a|bc"},
    {"down keeps the column", "a|bc\nxyz", GLFW_KEY_DOWN, none, "abc\nx|yz"},
    {"down to a shorter line goes to its end", "abcdefg|h\nxyz", GLFW_KEY_DOWN, none, "abcdefgh\nxyz|"},
    {"down on the last line goes to the end", "ab\nc|de", GLFW_KEY_DOWN, none, "ab\ncde|"},
    {"up keeps the column", "abc\nxy|z", GLFW_KEY_UP, shift, "ab|c\nxyz"},
    {"up to a shorter line goes to its end", "ab\nxyzu|v", GLFW_KEY_UP, none, "ab|\nxyzuv"},
    {"up on the first line goes to 0", "ab|c\nd", GLFW_KEY_UP, none, "|abc\nd"},
    {"home", "ab\ncd|ef\ngh", GLFW_KEY_HOME, none, "ab\n|cdef\ngh"},
    {"end", "ab\ncd|ef\ngh", GLFW_KEY_END, ctrl, "ab\ncdef|\ngh"},
    {"super+A goes to the end of the text", "a|b\ncd", GLFW_KEY_A, super, "ab\ncd|"},
    {"backspace", "ab|c", GLFW_KEY_BACKSPACE, none, "a|c"},
    {"backspace at 0", "|abc", GLFW_KEY_BACKSPACE, none, "|abc"},
    {"backspace joins lines", "ab\n|c", GLFW_KEY_BACKSPACE, none, "ab|c"},
    {"super+backspace deletes to the line's start", "ab\ncd|ef", GLFW_KEY_BACKSPACE, super, "ab\n|ef"},
    {"alt+backspace deletes the word and its trailing spaces", "one two  |x", GLFW_KEY_BACKSPACE, alt, "one |x"},
    {"alt+backspace stops at a line feed", "one\ntwo|", GLFW_KEY_BACKSPACE, alt, "one\n|"},
    {"alt+backspace deletes to the text's start", "  one|", GLFW_KEY_BACKSPACE, alt, "  |"},
    {"ctrl+backspace deletes a word too", "one two|", GLFW_KEY_BACKSPACE, ctrl, "one |"},
    {"delete", "a|bc", GLFW_KEY_DELETE, none, "a|c"},
    {"delete at the end", "abc|", GLFW_KEY_DELETE, none, "abc|"},
    {"shift+enter inserts a line feed", "ab|c", GLFW_KEY_ENTER, shift, "ab\n|c"},
    {"alt+enter inserts a line feed", "ab|c", GLFW_KEY_ENTER, alt, "ab\n|c"},
    {"enter on blank text does nothing", " \n |", GLFW_KEY_ENTER, none, " \n |"},
    {"other keys do nothing", "a|b", GLFW_KEY_TAB, none, "a|b"},
};

}  // namespace

TEST(ComposeKeys, Table) {
    for (const KeyCase& c : kKeys) {
        Compose box = box_of(c.before);
        // Only the A case gets a logical character, U'a'; every other row passes 0.
        char32_t logical = c.code == GLFW_KEY_A ? U'a' : 0;
        Outcome out = press(box, c.code, c.mods, logical);
        EXPECT_EQ(marked(box), c.after) << c.name;
        // No key in the table sends or cancels: Enter on text of only spaces and line feeds also
        // gives None and leaves the text unchanged.
        EXPECT_EQ(out.kind, Outcome::Kind::None) << c.name;
    }
}

TEST(ComposeKeys, EnterSendsTheWholeTextAndEmptiesTheBox) {
    // Both Enter keys send the text as typed, leading space and line feed included, whatever the
    // cursor's place, and leave an empty box with the cursor at 0.
    for (int code : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}) {
        Compose box = box_of(" שלום\nhi |x");
        Outcome out = press(box, code);
        EXPECT_EQ(out.kind, Outcome::Kind::Send);
        EXPECT_EQ(out.text, " שלום\nhi x");
        EXPECT_EQ(marked(box), "|");
    }
}

TEST(ComposeKeys, EscapeCancelsAndKeepsTheText) {
    Compose box = box_of("ab|c");
    // Escape reports Cancel but, unlike Enter, keeps both text and cursor.
    EXPECT_EQ(press(box, GLFW_KEY_ESCAPE).kind, Outcome::Kind::Cancel);
    EXPECT_EQ(marked(box), "ab|c");
}

TEST(ComposeKeys, ACursorPastTheEndIsClampedFirst) {
    Compose box = box_of("abc|");
    // Cursor 10 in a three-character text is clamped to 3 before Left acts, so Left ends at 2.
    box.cursor = 10;
    press(box, GLFW_KEY_LEFT);
    EXPECT_EQ(marked(box), "ab|c");
}

TEST(ComposeInput, EventsApplyInOrderAndTheLastOutcomeWins) {
    Compose box;
    gui::FrameInput input;
    input.push(Event::text_event("hi"));
    input.push(Event::key_event(GLFW_KEY_ENTER, true, {}));  // sends "hi"
    input.push(Event::key_event(GLFW_KEY_ENTER, false, {}));
    input.push(Event::text_event("x"));
    input.push(Event::key_event(GLFW_KEY_ESCAPE, true, {}));
    // Traced: "hi" is typed, the Enter press sends it and empties the box, the release is ignored,
    // "x" is typed, Escape cancels; the one Outcome returned is the last, Cancel.
    Outcome out = box.handle_input(input);
    EXPECT_EQ(out.kind, Outcome::Kind::Cancel);
    EXPECT_EQ(marked(box), "x|");
}

TEST(ComposeInput, ConsumesWhatItActsOnAndSkipsWhatOthersConsumed) {
    Compose box;
    gui::FrameInput input;
    input.push(Event::text_event("a"));
    input.push(Event::text_event("b"));
    input.push(Event::key_event(GLFW_KEY_F5, true, {}));
    input.push(Event::key_event(GLFW_KEY_LEFT, false, {}));  // releases do nothing
    // Event 1, the "b", is consumed before the box sees it, so only "a" is typed; the box marks
    // the text it used and leaves F5, which it ignores, and the release unconsumed.
    input.consume(1);
    box.handle_input(input);
    EXPECT_EQ(marked(box), "a|");
    EXPECT_TRUE(input.events[0].consumed);
    EXPECT_FALSE(input.events[2].consumed);
    EXPECT_FALSE(input.events[3].consumed);
}

TEST(ComposeInput, PastedLineBreaksBecomeLineFeedsAndControlsAreDropped) {
    Compose box = box_of("<|>");
    gui::FrameInput input;
    Event paste;
    paste.kind = gui::EventKind::Paste;
    // CR LF becomes one line feed and the ESC byte is dropped, but the printable "[201~" after it
    // and the tab stay.
    paste.text = "a\r\nb\x1b[201~\tc";
    input.push(paste);
    box.handle_input(input);
    EXPECT_EQ(marked(box), "<a\nb[201~\tc|>");
}

TEST(ComposeInput, SetTextReplacesAndPutsTheCursorAtTheEnd) {
    Compose box = box_of("old|");
    // CR LF is turned into a line feed here too, and the trailing space stays in both text and
    // utf8().
    box.set_text("a\r\nשלום ");
    EXPECT_EQ(marked(box), "a\nשלום |");
    EXPECT_EQ(box.utf8(), "a\nשלום ");
}
