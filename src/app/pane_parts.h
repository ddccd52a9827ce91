#pragma once
// What the parts of one pane share while it is drawn (pane.cpp and the pane_*.cpp beside it).
#include <imgui.h>

#include <optional>
#include <vector>

#include "app/actions.h"
#include "app/pane_header_model.h"
#include "app/tab.h"
#include "gui/layout.h"
#include "subagents/step.h"
#include "theme/theme.h"
#include "voice/call.h"

namespace app {

struct PaneContext {
    Tab& tab;
    const theme::Theme& theme;
    ImDrawList* dl;
    gui::Rect rect;   // the whole pane
    gui::Rect inner;  // inside the retro frame; the rect itself otherwise
    bool multi_pane = false;
    bool focused = false;      // the focus request names this tab
    bool active_look = false;  // single pane, or the focused one
    TabStatus status = TabStatus::NotStarted;
    std::optional<voice::CallShared> call;  // this tab's call (or screenshot mode's), copied
    CallSide call_side = CallSide::Nobody;
    std::optional<std::vector<subagents::Step>> chat_steps;  // present: the pane shows the chat view
    bool demo_chat = false;                                  // screenshot mode's conversation stands in for the tab's
    Actions& actions;

    float top() const { return inner.y0; }
};

// Inside a pane's frame: the retro skin's bevel takes a few points.
gui::Rect pane_inner(const gui::Rect& rect, bool retro);
// A pane's body, the terminal or the chat view: below the header, above the message box
// (`message_box`: the room it takes with its gap; 0 when it is hidden).
gui::Rect pane_body(const gui::Rect& inner, float message_box);

// The message box's text size at the interface's (pane_body.cpp).
float message_box_font(float ui_size, bool chat);
// Its height as the pane last measured it; before that an empty box's, which it is when a tab's
// terminal starts.
float message_box_height(const Tab& tab, float ui_size);

}  // namespace app
