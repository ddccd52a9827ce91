#pragma once
// The frame's input: every event GLFW delivered since the last frame, in order. A handler that
// acts on an event consumes it, so no later widget or terminal sees it (ImGui 1.86 has no such
// queue). Scripted input in tests and screenshot mode goes through the same list.
#include <cstdint>
#include <string>
#include <vector>

struct ImGuiIO;

namespace gui {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool super = false;  // the "command" key of shortcuts
    bool operator==(const Modifiers&) const = default;
    bool none() const { return !shift && !ctrl && !alt && !super; }
};

// Keys by their GLFW key codes (physical, US-layout position). `logical` is the character the key
// gives on the user's layout for printable keys (lower case), 0 for the others.
struct Key {
    int code = -1;         // GLFW_KEY_*
    char32_t logical = 0;  // layout character, e.g. 't'
    int scancode = 0;
};

enum class EventKind : std::uint8_t {
    Key,    // key press, repeat or release
    Text,   // typed text (already composed by the layout)
    Paste,  // text pasted by a shortcut handler (filled in by the frame, not by GLFW)
    PointerMoved,
    PointerButton,
    Scroll,
    Drop,  // files dropped on the window
    WindowFocus,
};

enum class PointerButton : std::uint8_t { Primary = 0, Secondary = 1, Middle = 2 };

struct Event {
    EventKind kind = EventKind::Key;
    bool consumed = false;
    // Key
    Key key;
    bool pressed = false;  // Key, PointerButton; WindowFocus: gained
    bool repeat = false;
    Modifiers mods;  // Key, PointerButton, Scroll; Text: held as it was typed (Alt makes it Meta)
    // Text, Paste
    std::string text;  // UTF-8
    // Pointer, Scroll, Drop
    float x = 0, y = 0;  // pointer position (logical pixels)
    PointerButton button = PointerButton::Primary;
    float dx = 0, dy = 0;            // Scroll, in lines (GLFW offsets)
    std::vector<std::string> paths;  // Drop

    static Event key_event(int code, bool pressed, Modifiers mods, char32_t logical = 0, bool repeat = false);
    static Event text_event(std::string text, Modifiers mods = {});
    static Event pointer_moved(float x, float y);
    static Event pointer_button(PointerButton button, bool pressed, float x, float y, Modifiers mods = {});
    static Event scroll(float dx, float dy, Modifiers mods = {});
    static Event drop(std::vector<std::string> paths, float x, float y);
};

// The modifiers held once a key event has happened. X11 reports the state before the event, so
// a modifier key's own press or release is not in it yet. Right Alt is left to the state that
// comes with the next event: on many layouts it is AltGr, which is no Alt.
Modifiers modifiers_after(const Event& key);

// Text typed with Alt is the terminal's Meta key; widgets that edit text take none of it.
inline bool is_meta_text(const Event& e) { return e.kind == EventKind::Text && e.mods.alt; }

// ImGui's named keys, mapped to the GLFW key codes the events carry.
void install_key_map(ImGuiIO& io);

// Files being dragged over the window, before they are dropped.
struct FileHover {
    bool active = false;
    bool position_known = false;
    float x = 0, y = 0;  // logical pixels, when known
};

class FrameInput {
public:
    std::vector<Event> events;
    FileHover file_hover;
    // Pointer position after the last event, or none when the pointer left the window.
    bool pointer_known = false;
    float pointer_x = 0, pointer_y = 0;
    bool window_focused = true;

    void push(Event e);
    void clear();

    // Marks event i consumed and withdraws what it had already told ImGui this frame
    // (a held key, queued characters), so widgets drawn after the consumer don't see it.
    void consume(std::size_t i);

    // Applies the events to ImGui's io before NewFrame. A key or button that changes twice within
    // one batch would be lost on ImGui 1.86, so its second change and everything after it are
    // handed back (returned) for the next frame.
    std::vector<Event> apply_to(ImGuiIO& io);

    // Unconsumed key presses (and repeats) with this key code, for simple matching.
    bool key_pressed(int code, Modifiers mods, bool consume_it = true);

    // The text of all unconsumed text events.
    std::string typed_text() const;

    // ImGui's text fields refuse typed private-use characters, and characters past U+FFFF reach
    // ImGui as private-use slots: an emoji from an input method would be lost. When such text is
    // typed while a field is being edited, all of this frame's text goes into the field here, in
    // order, and is consumed. Call after NewFrame, before the widgets.
    void type_into_text_field();

private:
    void requeue_text();
    ImGuiIO* io_ = nullptr;  // set by apply_to, used by consume
};

}  // namespace gui
