/*
 * Builds the frame's input events, feeds them to ImGui's io and lets handlers withdraw what they
 * consume. apply_to must come first each frame: it records io_, applies the events that can share
 * one ImGui frame and hands the rest back. consume and key_pressed then mark events and undo their
 * effect on io. type_into_text_field writes slot-needing text straight into the active field.
 * clear drops the events and io_ together.
 */
#include "gui/input.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <utility>

#include "gui/glyph_slots.h"
#include "utf8_text/utf8_text.h"

namespace gui {

Event Event::key_event(int code, bool pressed, Modifiers mods, char32_t logical, bool repeat) {
    Event e;
    e.kind = EventKind::Key;
    e.key.code = code;
    e.key.logical = logical;
    e.pressed = pressed;
    e.repeat = repeat;
    e.mods = mods;
    return e;
}

Event Event::text_event(std::string text, Modifiers mods) {
    Event e;
    e.kind = EventKind::Text;
    e.text = std::move(text);
    e.mods = mods;
    return e;
}

// For example, a Left Shift press arrives with shift false, because X11 reports the state before
// the event, and comes out with shift true. Right Alt's press changes nothing, and its release
// clears alt.
Modifiers modifiers_after(const Event& key) {
    Modifiers m = key.mods;
    switch (key.key.code) {
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
            m.shift = key.pressed;
            break;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL:
            m.ctrl = key.pressed;
            break;
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER:
            m.super = key.pressed;
            break;
        case GLFW_KEY_LEFT_ALT:
            m.alt = key.pressed;
            break;
        case GLFW_KEY_RIGHT_ALT:
            if (!key.pressed) m.alt = false;
            break;
        default:
            break;
    }
    return m;
}

Event Event::pointer_moved(float x, float y) {
    Event e;
    e.kind = EventKind::PointerMoved;
    e.x = x;
    e.y = y;
    return e;
}

Event Event::pointer_button(PointerButton button, bool pressed, float x, float y, Modifiers mods) {
    Event e;
    e.kind = EventKind::PointerButton;
    e.button = button;
    e.pressed = pressed;
    e.x = x;
    e.y = y;
    e.mods = mods;
    return e;
}

Event Event::scroll(float dx, float dy, Modifiers mods) {
    Event e;
    e.kind = EventKind::Scroll;
    e.dx = dx;
    e.dy = dy;
    e.mods = mods;
    return e;
}

Event Event::drop(std::vector<std::string> paths, float x, float y) {
    Event e;
    e.kind = EventKind::Drop;
    e.paths = std::move(paths);
    e.x = x;
    e.y = y;
    return e;
}

void install_key_map(ImGuiIO& io) {
    const std::pair<ImGuiKey_, int> map[] = {
        {ImGuiKey_Tab, GLFW_KEY_TAB},
        {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
        {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
        {ImGuiKey_UpArrow, GLFW_KEY_UP},
        {ImGuiKey_DownArrow, GLFW_KEY_DOWN},
        {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
        {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN},
        {ImGuiKey_Home, GLFW_KEY_HOME},
        {ImGuiKey_End, GLFW_KEY_END},
        {ImGuiKey_Insert, GLFW_KEY_INSERT},
        {ImGuiKey_Delete, GLFW_KEY_DELETE},
        {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
        {ImGuiKey_Space, GLFW_KEY_SPACE},
        {ImGuiKey_Enter, GLFW_KEY_ENTER},
        {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
        {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
        {ImGuiKey_A, GLFW_KEY_A},
        {ImGuiKey_C, GLFW_KEY_C},
        {ImGuiKey_V, GLFW_KEY_V},
        {ImGuiKey_X, GLFW_KEY_X},
        {ImGuiKey_Y, GLFW_KEY_Y},
        {ImGuiKey_Z, GLFW_KEY_Z},
    };
    // ImGui reads its named keys through KeyMap, so KeysDown must be indexed by the same GLFW
    // codes, as in apply_to.
    for (auto [imgui_key, glfw_key] : map) io.KeyMap[imgui_key] = glfw_key;
}

void FrameInput::push(Event e) { events.push_back(std::move(e)); }

void FrameInput::clear() {
    // io_ is dropped so a consume before the next apply_to marks the event without touching io.
    events.clear();
    io_ = nullptr;
}

namespace {

// Codes outside KeysDown, such as -1 for a key GLFW could not name, are skipped rather than
// written out of bounds.
bool key_in_range(int code) { return code >= 0 && code < IM_ARRAYSIZE(ImGuiIO{}.KeysDown); }

void set_modifiers(ImGuiIO& io, const Modifiers& m) {
    io.KeyShift = m.shift;
    io.KeyCtrl = m.ctrl;
    io.KeyAlt = m.alt;
    io.KeySuper = m.super;
}

}  // namespace

std::vector<Event> FrameInput::apply_to(ImGuiIO& io) {
    io_ = &io;
    // ImGui 1.86 keeps only the state of each key and button at the frame's start, so a second
    // change of the same one within a batch (press then release, or release then press) would be
    // lost: the batch ends before it and the rest waits for the next frame. Repeats change nothing.
    std::vector<int> keys_changed;
    bool buttons_changed[3] = {false, false, false};
    std::size_t cut = events.size();
    // The scan stops at the first second change. For events [A press, A release, B press], A is
    // recorded at 0, and at 1 it is already there, so cut is 1 and both the release and B's press
    // wait for the next frame.
    for (std::size_t i = 0; i < events.size() && cut == events.size(); ++i) {
        const Event& e = events[i];
        if (e.kind == EventKind::Key && !e.repeat) {
            if (std::find(keys_changed.begin(), keys_changed.end(), e.key.code) != keys_changed.end())
                cut = i;
            else
                keys_changed.push_back(e.key.code);
        } else if (e.kind == EventKind::PointerButton) {
            if (buttons_changed[int(e.button)])
                cut = i;
            else
                buttons_changed[int(e.button)] = true;
        }
    }
    // events keeps only what is applied this frame, so the indices handed to consume refer to
    // events that ImGui has seen.
    std::vector<Event> later(std::make_move_iterator(events.begin() + cut), std::make_move_iterator(events.end()));
    events.erase(events.begin() + cut, events.end());

    for (const Event& e : events) {
        switch (e.kind) {
            case EventKind::Key:
                if (key_in_range(e.key.code)) io.KeysDown[e.key.code] = e.pressed;
                // Modifier keys report the state before their own event, so the state is
                // recomputed, while pointer buttons take theirs as given.
                set_modifiers(io, modifiers_after(e));
                break;
            case EventKind::Text:
                // Meta text never reaches ImGui's character queue; typed_text still returns it.
                if (!is_meta_text(e)) io.AddInputCharactersUTF8(e.text.c_str());
                break;
            case EventKind::PointerMoved:
                // The shell reports leaving as x = -FLT_MAX, and anything above half of that
                // counts as a real position.
                pointer_known = e.x > -FLT_MAX / 2;  // the shell reports leaving as -FLT_MAX
                pointer_x = e.x;
                pointer_y = e.y;
                break;
            case EventKind::PointerButton:
                pointer_known = true;
                pointer_x = e.x;
                pointer_y = e.y;
                io.MouseDown[int(e.button)] = e.pressed;
                set_modifiers(io, e.mods);
                break;
            case EventKind::Scroll:
                // Wheel offsets add up across the batch; consume subtracts an event's share again.
                io.MouseWheel += e.dy;
                io.MouseWheelH += e.dx;
                break;
            case EventKind::WindowFocus:
                window_focused = e.pressed;
                if (!e.pressed) {
                    // Keys held when the focus left would otherwise stay down forever.
                    for (bool& down : io.KeysDown) down = false;
                    set_modifiers(io, {});
                }
                break;
            case EventKind::Paste:
            case EventKind::Drop:
                break;
        }
    }
    // -FLT_MAX is how ImGui is told that there is no pointer.
    io.MousePos = pointer_known ? ImVec2(pointer_x, pointer_y) : ImVec2(-FLT_MAX, -FLT_MAX);
    return later;
}

void FrameInput::requeue_text() {
    if (!io_) return;
    // ImGui's queue cannot tell which characters came from which event, so it is emptied and
    // rebuilt from the text events still unconsumed.
    io_->InputQueueCharacters.resize(0);
    for (const Event& e : events)
        if (e.kind == EventKind::Text && !e.consumed && !is_meta_text(e)) io_->AddInputCharactersUTF8(e.text.c_str());
}

void FrameInput::consume(std::size_t i) {
    // Consuming twice is ignored, so a scroll is not subtracted twice.
    if (i >= events.size() || events[i].consumed) return;
    Event& e = events[i];
    e.consumed = true;
    if (!io_) return;
    if (e.kind == EventKind::Key && e.pressed && key_in_range(e.key.code)) {
        io_->KeysDown[e.key.code] = false;
        // Besides releasing the key, the duration is reset to -1, the value ImGui gives a key that
        // is not held, so widgets drawn later see no press.
        io_->KeysDownDuration[e.key.code] = -1.0f;
    } else if (e.kind == EventKind::Text) {
        requeue_text();
    } else if (e.kind == EventKind::PointerButton && e.pressed) {
        int b = int(e.button);
        io_->MouseDown[b] = false;
        // The click ImGui worked out at NewFrame is cleared too, or later widgets would still act
        // on it.
        io_->MouseClicked[b] = false;
        io_->MouseDownDuration[b] = -1.0f;
    } else if (e.kind == EventKind::Scroll) {
        io_->MouseWheel -= e.dy;
        io_->MouseWheelH -= e.dx;
    }
}

bool FrameInput::key_pressed(int code, Modifiers mods, bool consume_it) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        // Modifiers must match exactly: Shift+A does not match A with none. Repeats count, since
        // they arrive as pressed.
        if (e.kind == EventKind::Key && !e.consumed && e.pressed && e.key.code == code && e.mods == mods) {
            if (consume_it) consume(i);
            return true;
        }
    }
    return false;
}

void FrameInput::type_into_text_field() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    // Only a widget being edited has text state under the active id; anything else returns here.
    ImGuiInputTextState* field = ctx && ctx->ActiveId ? ImGui::GetInputTextState(ctx->ActiveId) : nullptr;
    if (!field) return;
    // Fields with filters of their own, or read-only ones, keep ImGui's way.
    constexpr ImGuiInputTextFlags kOwnWay =
        ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase |
        ImGuiInputTextFlags_CharsNoBlank | ImGuiInputTextFlags_CharsScientific |
        ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_Password;
    const ImGuiIO& io = ctx->IO;
    // Text typed while Ctrl is held without Alt is also left to ImGui.
    if ((field->Flags & kOwnWay) || (io.KeyCtrl && !io.KeyAlt)) return;
    std::u32string typed;
    std::vector<std::size_t> texts;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == EventKind::Text && !events[i].consumed && !is_meta_text(events[i])) {
            typed += utf8_text::decode(events[i].text);
            texts.push_back(i);
        }
    // Only when some character needs a slot; otherwise ImGui's own queue delivers the text.
    if (std::none_of(typed.begin(), typed.end(), needs_slot)) return;
    for (char32_t c : typed)
        if (c >= 0x20 && c != 0x7F) field->OnKeyPressed(int(imgui_char(c)));
    // Consuming the events rebuilds ImGui's queue without them, so the field does not get the same
    // text twice.
    for (std::size_t i : texts) consume(i);
}

// Unlike requeue_text, this keeps Meta text, and it joins the events' UTF-8 in order.
std::string FrameInput::typed_text() const {
    std::string out;
    for (const Event& e : events)
        if (e.kind == EventKind::Text && !e.consumed) out += e.text;
    return out;
}

}  // namespace gui
