#pragma once
// The colour roles the message box paints with, filled by the caller from the active theme.
#include "gui/color.h"

namespace compose {

struct Palette {
    gui::Color surface;     // background
    gui::Color border;      // outline without the focus
    gui::Color accent;      // outline with the focus, caret, small send button
    gui::Color text;
    gui::Color text_faint;  // placeholder, inactive send label and arrow
    gui::Color hover;       // inactive send button
    gui::Color attention;   // active large send button
    bool retro = false;     // square corners
};

}  // namespace compose
