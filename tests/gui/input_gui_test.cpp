/*
 * Tests how FrameInput hands queued events to ImGui and to the program's own code, frame by frame.
 * It covers key presses and releases split across frames, clicks queued between frames, events a
 * handler consumes before widgets see them, the modifier state after a modifier key's own event,
 * and stacked modals closed by Escape or by an outside click. Each test pushes events onto a
 * HeadlessImGui, then runs frames with a draw callback that inspects the FrameInput it is given.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "gui/input.h"
#include "gui/modal.h"
#include "support/headless_imgui.h"

using gui::Event;
using testing_support::HeadlessImGui;

TEST(FrameInput, PressAndReleaseInOneBatchReachImGuiOnSeparateFrames) {
    HeadlessImGui imgui;
    imgui.push(Event::key_event(GLFW_KEY_ENTER, true, {}));
    imgui.push(Event::key_event(GLFW_KEY_ENTER, false, {}));
    imgui.push(Event::text_event("x"));
    std::vector<bool> pressed;
    std::vector<std::size_t> sizes;
    imgui.frames(3, [&](gui::FrameInput& in) {
        pressed.push_back(ImGui::IsKeyPressed(GLFW_KEY_ENTER));
        sizes.push_back(in.events.size());
    });
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false}));
    // Frame one gets only the press, frame two the release plus the text queued after it, and
    // frame three nothing.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 0}));  // the release carries what followed it
}

TEST(FrameInput, AClickBetweenTwoFramesIsNotLost) {
    HeadlessImGui imgui;
    auto draw = [&](gui::FrameInput&) {};
    imgui.push(Event::pointer_button(gui::PointerButton::Primary, true, 5, 5));
    imgui.frame(draw);
    // Released and pressed again before the next frame: a second click, not a held button.
    imgui.push(Event::pointer_button(gui::PointerButton::Primary, false, 5, 5));
    imgui.push(Event::pointer_button(gui::PointerButton::Primary, true, 5, 5));
    std::vector<bool> down;
    for (int i = 0; i < 2; ++i)
        imgui.frame([&](gui::FrameInput&) { down.push_back(ImGui::IsMouseDown(ImGuiMouseButton_Left)); });
    // The first following frame delivers only the release, so the button reads up; the next
    // delivers the new press.
    EXPECT_EQ(down, (std::vector<bool>{false, true}));
}

TEST(FrameInput, ConsumedKeysAndTextNeverReachWidgets) {
    HeadlessImGui imgui;
    char buf[32] = {};
    // Starts true so the test also fails if the Super+T branch never runs.
    bool key_seen = true;
    int frame = 0;
    auto draw = [&](gui::FrameInput& in) {
        // Plain T never matches here, because the queued T carries Super.
        EXPECT_FALSE(in.key_pressed(GLFW_KEY_T, {}));  // modifiers must match exactly
        if (in.key_pressed(GLFW_KEY_T, {.super = true})) {
            for (std::size_t i = 0; i < in.events.size(); ++i)
                if (in.events[i].kind == gui::EventKind::Text && in.events[i].text == "ab") in.consume(i);
            key_seen = ImGui::IsKeyPressed(GLFW_KEY_T);
        }
        ImGui::Begin("w");
        if (frame++ == 0) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##t", buf, sizeof buf);
        ImGui::End();
    };
    imgui.frames(2, draw);  // the field takes the focus
    imgui.push(Event::key_event(GLFW_KEY_T, true, {.super = true}, 't'));
    imgui.push(Event::text_event("ab"));
    imgui.push(Event::text_event("c"));
    imgui.push(Event::text_event("x", {.alt = true}));  // Meta+x is a terminal's, not a field's
    imgui.frames(2, draw);
    EXPECT_FALSE(key_seen);
    EXPECT_STREQ(buf, "c");
}

// X11 hands a key event the modifiers held before it.
TEST(FrameInput, ModifierKeysCountFromTheirOwnEvents) {
    const gui::Modifiers none{}, super{.super = true}, alt{.alt = true}, shift{.shift = true};
    const struct {
        const char* what;
        int code;
        bool pressed;
        gui::Modifiers before, after;
    } cases[] = {
        {"Super pressed", GLFW_KEY_LEFT_SUPER, true, none, super},
        {"Super released", GLFW_KEY_LEFT_SUPER, false, super, none},
        {"Alt pressed", GLFW_KEY_LEFT_ALT, true, none, alt},
        {"Right Alt pressed, AltGr on many layouts", GLFW_KEY_RIGHT_ALT, true, none, none},
        {"Right Alt released", GLFW_KEY_RIGHT_ALT, false, alt, none},
        {"Shift released with Super still held", GLFW_KEY_RIGHT_SHIFT, false, {.shift = true, .super = true}, super},
        {"a letter keeps what was held", GLFW_KEY_A, true, shift, shift},
    };
    // `modifiers_after` derives the state after the event. A modifier key's own press or release
    // counts, Right Alt is left out, and other keys keep the state they arrived with.
    for (const auto& c : cases)
        EXPECT_EQ(gui::modifiers_after(Event::key_event(c.code, c.pressed, c.before)), c.after) << c.what;
}

TEST(Modals, EscapeClosesOnlyTheTopOneAndBackdropsTakeClicks) {
    HeadlessImGui imgui;
    bool lower = true, upper = true, clicked_under = false;
    auto draw = [&](gui::FrameInput&) {
        gui::modal_new_frame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 200));
        ImGui::Begin("under");
        if (ImGui::Button("b", ImVec2(150, 150))) clicked_under = true;
        ImGui::End();
        if (gui::begin_modal("lower", lower)) gui::end_modal();
        // `upper` is begun second, so it is the top modal that Escape closes.
        if (gui::begin_modal("upper", upper, {.close_on_outside_click = false})) gui::end_modal();
    };
    imgui.frames(2, draw);
    imgui.push(Event::key_event(GLFW_KEY_ESCAPE, true, {}));
    imgui.frames(2, draw);
    EXPECT_TRUE(lower);
    EXPECT_FALSE(upper);
    // Only `lower` remains open after Escape.
    EXPECT_TRUE(gui::any_modal_open());

    // A click outside the lower modal closes it and does not press the button under it.
    imgui.push(Event::pointer_moved(50, 50));
    imgui.push(Event::pointer_button(gui::PointerButton::Primary, true, 50, 50));
    imgui.push(Event::pointer_button(gui::PointerButton::Primary, false, 50, 50));
    // Three frames, since the press and the release go to ImGui on separate frames.
    imgui.frames(3, draw);
    EXPECT_FALSE(lower);
    EXPECT_FALSE(clicked_under);
}
