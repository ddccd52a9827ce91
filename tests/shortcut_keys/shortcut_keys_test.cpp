// Reading one frame's shortcut presses: the order of the table decides what a press with extra
// modifiers means, and every press a shortcut takes is gone from the input.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

#include "shortcut_keys/shortcut_keys.h"

// The cases name only the fields they expect set; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using app::ShortcutKeys;
using gui::Event;
using gui::Modifiers;

namespace {

// Modifier sets shared by the cases; kOptCmd is option with command.
constexpr Modifiers kCmd{.super = true};
constexpr Modifiers kShiftCmd{.shift = true, .super = true};
constexpr Modifiers kOptCmd{.alt = true, .super = true};
// Control alone; with a digit it picks a project, while control with command and a digit still
// picks a tab.
constexpr Modifiers kCtrl{.ctrl = true};

// A key-down event; logical is the character the layout gives the key, left 0 for keys without one
// such as F2 and escape.
Event press(int code, Modifiers m, char32_t logical = 0) { return Event::key_event(code, true, m, logical); }

}  // namespace

// Each case feeds one frame's presses to read_shortcut_keys and compares the whole result. A press
// with extra modifiers takes the first table entry that accepts it, a digit sets a zero-based
// position so 3 gives 2, the layout's character decides over the key code, and when two presses
// set one field the entry tested later in the table wins, whatever order they were pressed in.
TEST(ShortcutTable, EachPressMeansWhatItsPlaceInTheOrderSays) {
    struct Case {
        const char* what;
        std::vector<Event> presses;
        ShortcutKeys want;
    } cases[] = {
        {"cmd-t is a Claude tab", {press(GLFW_KEY_T, kCmd, 't')}, {.new_claude = true}},
        {"opt-cmd-t is taken before cmd-t", {press(GLFW_KEY_T, kOptCmd, 't')}, {.new_codex = true}},
        {"opt-shift-cmd-t is a Codex tab",
         {press(GLFW_KEY_T, {.shift = true, .alt = true, .super = true}, 't')},
         {.new_codex = true}},
        {"shift-cmd-t is a terminal tab", {press(GLFW_KEY_T, kShiftCmd, 't')}, {.new_shell = true}},
        {"shift-cmd-e is the explorer, not the message box", {press(GLFW_KEY_E, kShiftCmd, 'e')}, {.explorer = true}},
        {"cmd-e is the message box", {press(GLFW_KEY_E, kCmd, 'e')}, {.message_box = true}},
        {"shift-cmd-2 maximizes and is no tab position", {press(GLFW_KEY_2, kShiftCmd, '2')}, {.maximize = true}},
        {"ctrl-cmd-digit counts as cmd-digit",
         {press(GLFW_KEY_3, {.ctrl = true, .super = true}, '3')},
         {.tab_position = 2}},
        {"ctrl-digit is a project", {press(GLFW_KEY_1, kCtrl, '1')}, {.project_position = 0}},
        {"two digits: the one tested last wins",
         {press(GLFW_KEY_3, kCmd, '3'), press(GLFW_KEY_1, kCmd, '1')},
         {.tab_position = 2}},
        {"ctrl-1 and cmd-2 in one frame",
         {press(GLFW_KEY_1, kCtrl, '1'), press(GLFW_KEY_2, kCmd, '2')},
         {.tab_position = 1, .project_position = 0}},
        {"exact shift-cmd-[ reported as a brace", {press(GLFW_KEY_LEFT_BRACKET, kShiftCmd, '{')}, {.tab_step = -1}},
        {"exact shift-cmd-] reported as a brace", {press(GLFW_KEY_RIGHT_BRACKET, kShiftCmd, '}')}, {.tab_step = +1}},
        {"exact brackets with option held are nothing",
         {press(GLFW_KEY_RIGHT_BRACKET, {.shift = true, .alt = true, .super = true}, '}')},
         {}},
        {"both steps: previous is tested last",
         {press(GLFW_KEY_LEFT_BRACKET, kShiftCmd, '['), press(GLFW_KEY_RIGHT_BRACKET, kShiftCmd, ']')},
         {.tab_step = -1}},
        {"cmd-= is larger text", {press(GLFW_KEY_EQUAL, kCmd, '=')}, {.text_size = +1}},
        {"cmd-+ on a layout with its own plus key", {press(GLFW_KEY_RIGHT_BRACKET, kCmd, '+')}, {.text_size = +1}},
        {"shift-cmd-= (plus on a US keyboard) is larger text",
         {press(GLFW_KEY_EQUAL, kShiftCmd, '=')},
         {.text_size = +1}},
        {"cmd-minus after cmd-= wins",
         {press(GLFW_KEY_MINUS, kCmd, '-'), press(GLFW_KEY_EQUAL, kCmd, '=')},
         {.text_size = -1}},
        {"F2 renames", {press(GLFW_KEY_F2, {})}, {.rename = true}},
        {"shift-escape marks everything read", {press(GLFW_KEY_ESCAPE, {.shift = true})}, {.mark_read = true}},
        {"plain escape is left to the widgets", {press(GLFW_KEY_ESCAPE, {})}, {}},
        {"a letter without a modifier is typing", {press(GLFW_KEY_T, {}, 't')}, {}},
        {"cmd-comma opens the settings", {press(GLFW_KEY_COMMA, kCmd, ',')}, {.settings = true}},
        {"the layout's letter counts, not the key's place", {press(GLFW_KEY_Z, kCmd, 'w')}, {.close = true}},
    };
    // Each case gets a fresh FrameInput so consumed flags from one case cannot carry into the
    // next.
    for (auto& c : cases) {
        gui::FrameInput input;
        for (const Event& e : c.presses) input.push(e);
        EXPECT_EQ(app::read_shortcut_keys(input), c.want) << c.what;
        // A case expecting any shortcut expects every one of its presses taken; a case expecting
        // nothing expects every press left for the widgets.
        bool matched = c.want != ShortcutKeys{};
        for (const Event& e : input.events) EXPECT_EQ(e.consumed, matched) << c.what;
    }
}

// A key repeat, the last argument true, is taken like the first press but adds no second step; the
// release and the text event are left for the widgets.
TEST(ShortcutTable, RepeatsCountAndEveryPressOfAShortcutIsTaken) {
    gui::FrameInput input;
    input.push(press(GLFW_KEY_EQUAL, kCmd, '='));
    input.push(Event::key_event(GLFW_KEY_EQUAL, true, kCmd, '=', true));
    input.push(Event::key_event(GLFW_KEY_EQUAL, false, kCmd, '='));
    input.push(Event::text_event("x"));
    ShortcutKeys keys = app::read_shortcut_keys(input);
    EXPECT_EQ(keys.text_size, +1);  // one step however many presses
    // Both the press and its repeat are taken.
    EXPECT_TRUE(input.events[0].consumed);
    EXPECT_TRUE(input.events[1].consumed);
    EXPECT_FALSE(input.events[2].consumed);  // releases and text stay for the widgets
    EXPECT_FALSE(input.events[3].consumed);
}
