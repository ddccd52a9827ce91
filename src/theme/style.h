#pragma once
// The look the window derives from a theme and the interface text size: a plain value, so it can
// be checked as a table. install() copies what ImGui's style can carry; the rest (outlines per
// widget state, shadows, link colour, text sizes) is read by our own painters.
#include "gui/color.h"

struct ImGuiStyle;

namespace theme {

struct Theme;

struct Stroke {
    float width = 0;
    gui::Color color;
    bool operator==(const Stroke&) const = default;
};

// One state of a widget: non-interactive, inactive, hovered, pressed (active) or open.
struct WidgetLook {
    gui::Color fill;       // checkboxes, sliders, frames
    gui::Color weak_fill;  // buttons
    Stroke outline;
    Stroke foreground;  // label and marks
    float rounding = 0;
    bool operator==(const WidgetLook&) const = default;
};

// Drawn outside a window: offset, no blur, no spread. A transparent colour means none.
struct Shadow {
    float dx = 0, dy = 0;
    gui::Color color;
    bool operator==(const Shadow&) const = default;
};

// Pixel sizes of the five text styles.
struct TextSizes {
    float small = 0, body = 0, button = 0, heading = 0, monospace = 0;
    bool operator==(const TextSizes&) const = default;
};

struct Spacing {
    float x = 0, y = 0;
    bool operator==(const Spacing&) const = default;
};

struct Style {
    bool light = false;
    gui::Color text;  // every text unless a painter gives its own colour
    gui::Color panel_fill;
    gui::Color window_fill;
    gui::Color faint_fill;    // striped rows
    gui::Color extreme_fill;  // text fields, scroll troughs
    Stroke window_outline;
    gui::Color link;
    gui::Color selection_fill;
    Stroke selection_outline;
    WidgetLook noninteractive, inactive, hovered, active, open;
    float window_rounding = 0;
    float menu_rounding = 0;
    Shadow window_shadow, popup_shadow;
    bool slider_trailing_fill = false;
    Spacing item_spacing;
    Spacing button_padding;
    TextSizes text_size;
    bool operator==(const Style&) const = default;
};

// Pure: the same theme and size give the same style, whatever was applied before.
Style style_for(const Theme& theme, float ui_size);

// Overwrites the visual part of an ImGui style (colours, roundings, borders, spacing) from the
// stock dark or light visuals plus the style; interaction settings are left as they are.
void install(const Style& style, ImGuiStyle& target);

}  // namespace theme
