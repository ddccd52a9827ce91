/*
 * Checks how a key event is matched against a shortcut, how a frame's press is taken, and how
 * shortcuts are labelled. Standard matching lets an extra Shift or Alt through and reads the
 * letter from the character the layout gives rather than from the key code, while F2 with Ctrl
 * held does not match F2. Exact matching wants Shift and Alt just as the shortcut sets them,
 * ignores Ctrl, and rejects an extra Super. Taking marks the matched press consumed, so a second
 * take of the same shortcut finds nothing.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "gui/shortcut.h"

using gui::Event;
using gui::Modifiers;
using gui::Shortcut;

namespace {
// Builds a key-down event; logical is the character the layout gives, left 0 for named keys such
// as F2 and Escape.
Event press(int code, Modifiers m, char32_t logical = 0) { return Event::key_event(code, true, m, logical); }
// Command is Super here, as the labels below show (Super+K).
constexpr Modifiers kCmd{.super = true};
constexpr Modifiers kShiftCmd{.shift = true, .super = true};
constexpr Modifiers kOptCmd{.alt = true, .super = true};
}  // namespace

TEST(Shortcuts, MatchingRules) {
    const Shortcut cmd_t = Shortcut::key('t');
    const Shortcut shift_cmd_t = Shortcut::key('t').with_shift();
    const Shortcut opt_cmd_t = Shortcut::key('t').with_option();
    const Shortcut cmd_1 = Shortcut::key('1');
    // Passing false drops Super from the shortcut, so Ctrl+1 matches and Super+1 does not.
    const Shortcut ctrl_1 = Shortcut::key('1', false).with_control();
    const Shortcut shift_cmd_lbracket = Shortcut::key('[').with_shift();
    const Shortcut f2 = Shortcut::named(GLFW_KEY_F2);
    const Shortcut shift_esc = Shortcut::named(GLFW_KEY_ESCAPE).with_shift();
    // The exact field picks the matcher (true runs exact_match, false standard_match), match is
    // the expected answer, and what is printed when a case fails.
    struct Case {
        const char* what;
        Event e;
        Shortcut s;
        bool exact;
        bool match;
    } cases[] = {
        {"cmd-t", press(GLFW_KEY_T, kCmd, 't'), cmd_t, false, true},
        {"extra shift still matches cmd-t (so shift-cmd-t is tested first)", press(GLFW_KEY_T, kShiftCmd, 't'), cmd_t,
         false, true},
        {"extra option still matches cmd-t", press(GLFW_KEY_T, kOptCmd, 't'), cmd_t, false, true},
        {"opt-shift-cmd-t is a codex tab", press(GLFW_KEY_T, {.shift = true, .alt = true, .super = true}, 't'),
         opt_cmd_t, false, true},
        {"shift-cmd-t needs shift", press(GLFW_KEY_T, kCmd, 't'), shift_cmd_t, false, false},
        {"plain t is no shortcut", press(GLFW_KEY_T, {}, 't'), cmd_t, false, false},
        {"ctrl-cmd-1 counts as cmd-1", press(GLFW_KEY_1, {.ctrl = true, .super = true}, '1'), cmd_1, false, true},
        {"ctrl-1", press(GLFW_KEY_1, {.ctrl = true}, '1'), ctrl_1, false, true},
        {"cmd-1 is not ctrl-1", press(GLFW_KEY_1, kCmd, '1'), ctrl_1, false, false},
        {"layout decides the letter", press(GLFW_KEY_Y, kCmd, 't'), cmd_t, false, true},
        {"F2 with ctrl held is not F2", press(GLFW_KEY_F2, {.ctrl = true}), f2, false, false},
        {"F2", press(GLFW_KEY_F2, {}), f2, false, true},
        {"shift-esc", press(GLFW_KEY_ESCAPE, {.shift = true}), shift_esc, false, true},
        {"exact: bracket reported as brace", press(GLFW_KEY_LEFT_BRACKET, kShiftCmd, '{'), shift_cmd_lbracket, true,
         true},
        {"exact: shift must be held", press(GLFW_KEY_LEFT_BRACKET, kCmd, '['), shift_cmd_lbracket, true, false},
        {"exact: option must not be held",
         press(GLFW_KEY_LEFT_BRACKET, {.shift = true, .alt = true, .super = true}, '['), shift_cmd_lbracket, true,
         false},
        {"exact: control ignored", press(GLFW_KEY_LEFT_BRACKET, {.shift = true, .ctrl = true, .super = true}, '['),
         shift_cmd_lbracket, true, true},
        {"exact: extra command fails", press(GLFW_KEY_2, kShiftCmd, '2'),
         Shortcut::key('2').without_command().with_shift(), true, false},
    };
    for (const auto& c : cases) {
        bool got = c.exact ? gui::exact_match(c.e, c.s) : gui::standard_match(c.e, c.s);
        EXPECT_EQ(got, c.match) << c.what;
    }
}

TEST(Shortcuts, TakingConsumesOnePressAndRepeatsCount) {
    gui::FrameInput in;
    in.push(press(GLFW_KEY_1, kCmd, '1'));
    in.push(press(GLFW_KEY_2, kCmd, '2'));
    // The fifth argument marks an auto-repeat; taking '=' below still succeeds on it.
    Event repeat = Event::key_event(GLFW_KEY_EQUAL, true, kCmd, '=', true);
    in.push(repeat);
    EXPECT_TRUE(gui::take_shortcut(in, Shortcut::key('2')));
    // The Super+2 press was consumed by the take above, so the same shortcut is not taken again.
    EXPECT_FALSE(gui::take_shortcut(in, Shortcut::key('2')));
    EXPECT_TRUE(gui::take_shortcut(in, Shortcut::key('1')));
    EXPECT_TRUE(gui::take_shortcut(in, Shortcut::key('=')));
    for (const auto& e : in.events) EXPECT_TRUE(e.consumed);
}

// Labels list Shift, then Alt or Ctrl, then Super, with the named keys spelled F2 and Esc.
TEST(Shortcuts, Labels) {
    EXPECT_EQ(gui::shortcut_label(Shortcut::key('k')), "Super+K");
    EXPECT_EQ(gui::shortcut_label(Shortcut::key('t').with_shift()), "Shift+Super+T");
    EXPECT_EQ(gui::shortcut_label(Shortcut::key('t').with_option()), "Alt+Super+T");
    EXPECT_EQ(gui::shortcut_label(Shortcut::named(GLFW_KEY_F2)), "F2");
    EXPECT_EQ(gui::shortcut_label(Shortcut::named(GLFW_KEY_ESCAPE).with_shift()), "Shift+Esc");
    EXPECT_EQ(gui::shortcut_label(Shortcut::key('1', false).with_control()), "Ctrl+1");
}
