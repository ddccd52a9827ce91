#pragma once
// A tab's message box: a small multi-line editor of the program's own for messages that are
// often written right to left. The text is kept as characters, so the cursor is a character
// index and every edit is index arithmetic.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace gui {
class FrameInput;
struct Event;
class Repaint;
}  // namespace gui
namespace theme {
struct Theme;
}

namespace compose {

struct Outcome {
    enum class Kind { None, Cancel, Send };
    Kind kind = Kind::None;
    std::string text;  // Send: the whole message, untrimmed

    static Outcome cancel() { return {Kind::Cancel, {}}; }
    static Outcome send(std::string text) { return {Kind::Send, std::move(text)}; }
};

struct ShowArgs {
    const theme::Theme& theme;  // surface, border, accent, text, text_faint, hover, attention, retro
    bool focused = false;
    std::string_view placeholder;
    std::string_view id;  // gui::widget_id("compose", tab id)
    float left = 0, top = 0, width = 0;
    float font_size = 13.5f;
    double now = -1;                  // input clock in seconds; negative: ImGui's own
    gui::Repaint* repaint = nullptr;  // for the caret's blinking; may be null
};

struct Shown {
    float height = 0;
    bool hovered = false;
    bool clicked = false;  // primary button pressed on the box this frame
    float click_x = 0, click_y = 0;
};

struct Compose {
    std::u32string text;        // line feeds between lines, never carriage returns
    std::size_t cursor = 0;     // 0 … text.size()
    double blink_since = 0;     // when the caret started blinking; 0: at its next focused drawing
    bool large = false;         // the chat view's layout, set by the pane before every drawing
    std::size_t first_row = 0;  // the top row shown, kept so the view moves only with the cursor

    // Takes the frame's unconsumed text, pastes and key presses in order and consumes those it
    // acts on. When several outcomes arise the last one is returned.
    Outcome handle_input(gui::FrameInput& input);

    // Inserts at the cursor and moves the cursor behind the insertion. Carriage returns and other
    // control characters except line feed and tab are dropped.
    void insert(std::string_view utf8);
    // Replaces the text (filtered as by insert) and puts the cursor at its end.
    void set_text(std::string_view utf8);

    std::string utf8() const;
    // Anything besides white space: only such a message can be sent.
    bool sendable() const;

    // Draws the box into the current window at the given place and returns its height; see
    // show.cpp. Must run inside an ImGui window.
    Shown show(const ShowArgs& args);

private:
    // One key press; returns whether the box acted on it, and sets `outcome` for Enter and Escape.
    bool press(const gui::Event& key, Outcome& outcome);
};

}  // namespace compose
