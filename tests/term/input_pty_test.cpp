// The exact bytes a program on a real pseudo-terminal receives from keys, pastes and submits.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/eventually.h"
#include "support/fake_window.h"
#include "support/temp_home.h"
#include "term/terminal.h"

namespace term {
namespace {

using testing_support::eventually;

class InputPty : public ::testing::Test {
protected:
    void SetUp() override {
        const char* shell = std::getenv("SHELL");
        saved_shell_ = shell ? shell : "";
        setenv("SHELL", "/bin/bash", 1);
    }
    void TearDown() override { setenv("SHELL", saved_shell_.c_str(), 1); }

    // Starts a program that takes `count` raw bytes and prints them in hex between two markers.
    std::unique_ptr<Terminal> receiver(size_t count, const std::string& before = "") {
        auto t = Terminal::spawn(before + "stty raw -echo; echo READY; od -An -tx1 -v -N " + std::to_string(count) +
                                     "; echo; echo DONE; sleep 30",
                                 home_.home().string(), nullptr);
        EXPECT_TRUE(eventually([&] { return t->screen_text().find("READY") != std::string::npos; }));
        return t;
    }
    // What the program received, as hex pairs joined by spaces.
    static std::string received(Terminal& t) {
        EXPECT_TRUE(eventually([&] { return t.screen_text().find("DONE") != std::string::npos; })) << t.screen_text();
        std::string text = t.screen_text();
        size_t from = text.find("READY") + 5, to = text.find("DONE");
        std::istringstream in(text.substr(from, to - from));
        std::string out, pair;
        while (in >> pair) out += (out.empty() ? "" : " ") + pair;
        return out;
    }

    testing_support::TempHome home_;
    testing_support::FakeWindow window_;
    std::string saved_shell_;
};

TEST_F(InputPty, KeysAndTextArriveAsAnXtermSendsThem) {
    auto t = receiver(15);
    gui::FrameInput input;
    input.push(gui::Event::key_event(GLFW_KEY_UP, true, {}));
    input.push(gui::Event::key_event(GLFW_KEY_C, true, {.ctrl = true}, U'c'));
    input.push(gui::Event::key_event(GLFW_KEY_ENTER, true, {.shift = true}));
    input.push(gui::Event::text_event("é"));
    input.push(gui::Event::key_event(GLFW_KEY_B, true, {.alt = true}, U'b'));
    input.push(gui::Event::text_event("b", {.alt = true}));  // the window hands text its modifiers
    input.push(gui::Event::key_event(GLFW_KEY_F5, true, {}));
    input.push(gui::Event::key_event(GLFW_KEY_A, true, {.super = true}, U'a'));  // a shortcut, not for the program
    EXPECT_TRUE(t->handle_input(input, window_));
    EXPECT_EQ(received(*t), "1b 5b 41 03 1b 0d c3 a9 1b 62 1b 5b 31 35 7e");
    EXPECT_FALSE(input.events.back().consumed);
}

TEST_F(InputPty, PastedTextCannotEndTheBracketedPasteEarly) {
    auto t = receiver(16, "printf '\\033[?2004h'; ");
    ASSERT_TRUE(eventually([&] { return t->modes().bracketed_paste; }));
    window_.clipboard = "a\r\nb\x1b[201~c";
    gui::FrameInput input;
    input.push(gui::Event::key_event(GLFW_KEY_V, true, {.shift = true, .ctrl = true}, U'v'));
    EXPECT_TRUE(t->handle_input(input, window_));
    EXPECT_EQ(received(*t), "1b 5b 32 30 30 7e 61 0a 62 63 1b 5b 32 30 31 7e");
}

TEST_F(InputPty, SubmitPressesEnterAfterTheTextWithoutHoldingBackLaterInput) {
    auto t = receiver(4);
    t->submit("hi");
    t->write("x");  // typed right after: still behind the Enter
    EXPECT_EQ(received(*t), "68 69 0d 78");
}

TEST_F(InputPty, InputLargerThanThePtyHoldsArrivesWholeAndInOrder) {
    // Several times what the pty takes at once: the writer has to wait for room again and again.
    constexpr size_t kBytes = 300000;
    std::string text;
    for (size_t i = 0; i < kBytes; ++i) text += char('a' + (i * 7 + i / 26) % 26);
    std::ofstream(home_.home() / "expected", std::ios::binary) << text;
    auto t = Terminal::spawn("stty raw -echo; echo READY; head -c " + std::to_string(kBytes) +
                                 " > got; cmp -s got expected && echo SAME; echo DONE; sleep 30",
                             home_.home().string(), nullptr);
    ASSERT_TRUE(eventually([&] { return t->screen_text().find("READY") != std::string::npos; }));
    t->write(text);
    ASSERT_TRUE(eventually([&] { return t->screen_text().find("DONE") != std::string::npos; })) << t->screen_text();
    EXPECT_NE(t->screen_text().find("SAME"), std::string::npos) << t->screen_text();
}

}  // namespace
}  // namespace term
