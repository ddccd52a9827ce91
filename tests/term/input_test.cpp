// How a terminal routes a frame's keyboard events, seen through the bytes it queues.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "support/fake_window.h"
#include "term/terminal.h"

namespace term {
namespace {

using gui::Event;

// Each test builds its own Terminal through make and then drives it only through handle. The
// FakeWindow's clipboard and the sent string are the only outputs the tests check.
class TerminalInput : public ::testing::Test {
protected:
    void make(std::string_view bytes) {
        t = Terminal::demo(bytes);
        // Collects every byte the terminal passes on to its program, in order, so a test can
        // compare whole sequences.
        t->set_input_observer([this](std::string_view b) { sent += b; });
    }
    bool handle(std::vector<Event> events) {
        // Starts from a fresh FrameInput on each call, so consumed flags from an earlier frame
        // cannot leak into the one being checked.
        input = {};
        for (auto& e : events) input.push(std::move(e));
        return t->handle_input(input, window);
    }
    std::unique_ptr<Terminal> t;
    gui::FrameInput input;
    testing_support::FakeWindow window;
    std::string sent;
};

TEST_F(TerminalInput, CopyTakesTheSelectionAndWritesNothing) {
    make("hello world");
    // With no selection, Super+C is still consumed and the call returns false, while the clipboard
    // stays empty.
    EXPECT_FALSE(handle({Event::key_event(GLFW_KEY_C, true, {.super = true}, U'c')}));
    EXPECT_TRUE(input.events[0].consumed);
    EXPECT_EQ(window.clipboard, "");
    t->selection_anchor = GridCell{0, 6};
    // Columns 6 through 10 of "hello world" are inclusive at both ends, so the copy yields the
    // five letters "world".
    t->selection_end = GridCell{0, 10};
    EXPECT_FALSE(handle({Event::key_event(GLFW_KEY_C, true, {.shift = true, .ctrl = true}, U'c')}));
    EXPECT_EQ(window.clipboard, "world");
    EXPECT_TRUE(sent.empty());
    // A key sent to the program ends the selection; plain text does not.
    EXPECT_TRUE(handle({Event::text_event("x")}));
    EXPECT_TRUE(t->selection_anchor);
    EXPECT_TRUE(handle({Event::key_event(GLFW_KEY_LEFT, true, {})}));
    EXPECT_FALSE(t->selection_anchor);
    // The "x" arrives as typed, and Left in normal cursor mode arrives as CSI D; both went to the
    // program.
    EXPECT_EQ(sent, "x\x1b[D");
}

TEST_F(TerminalInput, PasteFollowsTheProgramsBracketedPasteMode) {
    make("");
    window.clipboard = "one\r\ntwo";
    EXPECT_TRUE(handle({Event::key_event(GLFW_KEY_V, true, {.super = true}, U'v')}));
    // Without bracketed paste, CR LF collapses to a single CR, the byte Enter sends.
    EXPECT_EQ(sent, "one\rtwo");
    sent.clear();
    // Turns on bracketed paste (mode 2004) in the screen the terminal reads its modes from.
    t->lock_screen()->feed("\x1b[?2004h");
    Event paste;
    paste.kind = gui::EventKind::Paste;
    paste.text = "a\x1b[201~\x03";
    EXPECT_TRUE(handle({paste}));
    // The embedded end marker and the ^C are removed before the text is wrapped in start and end
    // markers.
    EXPECT_EQ(sent, "\x1b[200~a\x1b[201~");
}

TEST_F(TerminalInput, StageAndSubmit) {
    make("");
    t->stage("summary\x1b[201~\nmore");
    // stage brackets its text even though the program never asked for it, and it drops the end
    // marker inside.
    EXPECT_EQ(sent, "\x1b[200~summary\nmore\x1b[201~");
    sent.clear();
    t->submit("fix it\x1b[A");
    // A one-line submit loses the ESC but keeps "[A" as text, then sends CR.
    EXPECT_EQ(sent, "fix it[A\r");
    sent.clear();
    t->submit("two\nlines");
    // Text with a newline is bracketed first, so the CR after the end marker submits the whole
    // text at once.
    EXPECT_EQ(sent, "\x1b[200~two\nlines\x1b[201~\r");
}

TEST_F(TerminalInput, ApplicationCursorModeAndKeysLeftForOthers) {
    make("\x1b[?1h");
    EXPECT_TRUE(handle({Event::key_event(GLFW_KEY_UP, true, {}), Event::key_event(GLFW_KEY_UP, false, {}),
                        Event::key_event(GLFW_KEY_T, true, {.super = true}, U't')}));
    // Application cursor mode, set by the bytes given to make, turns Up into ESC O A; the release
    // of the key sends nothing.
    EXPECT_EQ(sent, "\x1bOA");
    EXPECT_TRUE(input.events[0].consumed);
    EXPECT_FALSE(input.events[1].consumed);
    EXPECT_FALSE(input.events[2].consumed);  // Super+T is the window's shortcut
}

}  // namespace
}  // namespace term
