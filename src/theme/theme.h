#pragma once
// A theme: the 19 colour roles every painter names, and whether it is light and retro.
#include "gui/color.h"
#include "theme/style.h"
#include "theme/theme_name.h"

struct ImGuiContext;

namespace theme {

struct Theme {
    gui::Color bg;             // deepest background: central area, text fields, scroll troughs
    gui::Color panel;          // side and top panels
    gui::Color surface;        // windows, cards, the active tab chip
    gui::Color hover;          // hovered, pressed and open widgets
    gui::Color border;         // ordinary 1-px borders
    gui::Color border_strong;  // outline of a hovered widget
    gui::Color accent;         // links, selection, outline of a pressed widget
    gui::Color text;
    gui::Color text_dim;    // secondary text
    gui::Color text_faint;  // faint text; status of a tab not started or ended
    gui::Color term_bg;
    gui::Color working;
    gui::Color ready;
    gui::Color unseen;  // finished, not seen yet
    gui::Color red;
    gui::Color green;
    gui::Color yellow;     // warnings; status "starting"
    gui::Color attention;  // "your move"; underline of the active tab chip
    gui::Color term_fg;
    bool light = false;
    bool retro = false;

    // The theme of a name: fixed colours, nothing computed.
    static Theme of(ThemeName name);

    // Installs the style for this theme and interface text size as the context's style, for all
    // later frames, and makes the body text size the default font. Returns the style.
    Style apply(ImGuiContext* ctx, float ui_size) const;

    bool operator==(const Theme&) const = default;
};

}  // namespace theme
