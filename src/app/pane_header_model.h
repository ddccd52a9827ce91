#pragma once
// What a pane's header shows, worked out from the tab's state alone: the buttons from the right
// with their hover texts, and what fits after the title in a narrow pane.
#include <optional>
#include <string>
#include <vector>

#include "gui/color.h"
#include "theme/theme.h"

namespace app {

enum class HeaderAct { CloseTab, ToggleBig, Fork, Restart, ToggleChatView, FlipRtl, FlipCompose, StartCall };

// Who is on a voice call, seen from one pane.
enum class CallSide { Nobody, ThisTab, OtherTab };

struct HeaderState {
    bool multi_pane = false;
    bool maximized = false;  // this tab is the big one
    bool claude = false;
    bool chat_view = false;
    bool rtl = false;
    bool compose = false;
    CallSide call = CallSide::Nobody;
};

struct HeaderButton {
    std::string glyph;
    std::string hover;
    bool selected = false;
    std::optional<gui::Color> colour;  // none: the painter's own
    HeaderAct act;
};

// In drawing order: the first takes the slot at the right edge.
std::vector<HeaderButton> header_buttons(const HeaderState& state, const theme::Theme& theme);

// The one thing after the title, by the room left between the title's right edge and the
// buttons: a badge needs 90 px, the program's name 60.
enum class TitleExtra { None, YourMove, Role, ProgramName };
TitleExtra title_extra(float room, bool asking, bool has_role);

// How many characters of the title a free width holds (at least 6).
std::size_t title_chars(float free_width);

// The status dot's ring: a pulse for working and asking tabs, none otherwise.
struct Ring {
    float radius = 0, width = 0;
    gui::Color color;
};
std::optional<Ring> status_ring(bool working, bool asking, double seconds, const theme::Theme& theme);

}  // namespace app
