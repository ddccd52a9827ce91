#pragma once
// Terminal modes a program can switch on, as the input side needs them.
#include <cstdint>

namespace term {

enum class MouseProtocol : uint8_t {
    None,
    Press,         // 9: presses only
    PressRelease,  // 1000
    ButtonMotion,  // 1002
    AnyMotion,     // 1003
};

enum class MouseEncoding : uint8_t {
    Default,
    Utf8,   // 1005
    Sgr,    // 1006
    Urxvt,  // 1015
};

struct Modes {
    bool app_cursor = false;       // DECCKM (1)
    bool bracketed_paste = false;  // 2004
    bool alt_screen = false;
    bool cursor_visible = true;
    MouseProtocol mouse = MouseProtocol::None;
    MouseEncoding mouse_encoding = MouseEncoding::Default;
};

}  // namespace term
