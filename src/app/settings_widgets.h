#pragma once
// The small kit every settings page is built from: title, section header, the row with its
// control column laid out from the right, the switch, the dropdown, the ▶ button, release notes,
// and the two painters of the window. They draw into ImGui's current window on the UI thread.
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings_page.h"
#include "gui/color.h"
#include "gui/fonts.h"
#include "gui/layout.h"
#include "theme/theme.h"

namespace app {

// The page heading: the title at 24 points over the subtitle at 13.
void page_title(gui::Color title_color, gui::Color subtitle_color, std::string_view title, std::string_view subtitle);

// A section header: the text in capitals at 11 points.
void section(gui::Color color, std::string_view text);

// A line of text at its own size and colour; wraps at the available width when asked.
void text_line(std::string_view text, float size, gui::Color color, bool wrap = false,
               gui::Family family = gui::Family::Proportional);

// Places the control elements of a settings row from the right edge leftwards, each centred
// on the row's height.
class RowControl {
public:
    RowControl(float right, float top, float height, float max_width, float spacing)
        : next_right_(right), left_limit_(right - max_width), top_(top), height_(height), spacing_(spacing) {}
    // Moves the cursor to where an element of this size goes; the next goes left of it.
    void place(float width, float height);
    // Empty room before the next element (on top of the item spacing).
    void space(float width) { next_right_ -= width; }
    // What is left of the control column for the next element.
    float available() const { return next_right_ - (first_ ? 0 : spacing_) - left_limit_; }

private:
    float next_right_, left_limit_, top_, height_, spacing_;
    bool first_ = true;
};

// The height a row's control takes at most; the row is at least this tall.
inline constexpr float kRowControlHeight = 26.0f;

// Label and description on the left, the control on the right; returns what the control
// returned (whether it changed a setting). The text wraps before the control column, which is at
// least `control_least` wide: the least its controls take side by side.
bool settings_row(const theme::Theme& t, std::string_view label, std::string_view description,
                  const std::function<bool(RowControl&)>& control, float control_least = 0);

// The on/off switch, 42 × 24, sliding between its states. True in the frame it was clicked,
// `value` then already flipped.
inline constexpr float kSwitchWidth = 42.0f;
bool toggle(RowControl& at, gui::Color off, gui::Color on, bool& value, std::string_view id);

// A settings switch: off in the strong-border colour, on in green.
bool setting_toggle(RowControl& at, const theme::Theme& t, bool& value, std::string_view id);

struct Choice {
    std::string value;
    std::string label;
};

// A combo box on `current`; a value no option holds is shown as it is. True when another value
// was picked.
bool dropdown(RowControl& at, std::string_view id_salt, const std::vector<Choice>& options, std::string& current);
// The dropdown's width for the width the row leaves it, at least `least`.
inline constexpr float kDropdownLeast = 120.0f, kDropdownMost = 300.0f;
float dropdown_width(float available, float least = kDropdownLeast);
// The least width of a dropdown of these options: its widest label whole beside the arrow, in the
// current font, within kDropdownLeast..kDropdownMost.
float dropdown_least(const std::vector<Choice>& options);
// A row whose one control is a dropdown, its column wide enough for every label.
bool dropdown_row(const theme::Theme& t, std::string_view label, std::string_view description, std::string_view id_salt,
                  const std::vector<Choice>& options, std::string& current);

// The ▶ button; true when clicked.
bool play_button(RowControl& at, const theme::Theme& t);
float play_button_width();
// Its triangle for a button of height h: the three corners, pressed or not.
std::vector<ImVec2> play_triangle(ImVec2 centre, float h, bool held);

// A slider snapped to its step; the value is shown with its format's suffix.
bool step_slider(RowControl& at, const char* id, float& value, float min, float max, float step, const char* format);

// A one-line text field of a fixed width; true on every edit.
bool text_field(RowControl& at, const char* id, std::string& value, float width, const char* hint = "");

// A plain text button placed in the row; true when clicked.
bool row_button(RowControl& at, const char* label, float min_size = 0, std::string_view hover_text = {});
// Its width: the label's with padding, at least `min_size`.
float row_button_width(const char* label, float min_size = 0);

// Release notes in their small Markdown: headings, bullets and plain lines.
struct NoteLine {
    enum class Kind { Space, Heading, Bullet, Plain } kind;
    std::string text;
    bool operator==(const NoteLine&) const = default;
};
std::vector<NoteLine> note_lines(std::string_view notes);
void release_notes(const theme::Theme& t, std::string_view notes);
// The notes in a scroll area as wide as the space left and as tall as they are, at most
// `max_height`, with `padding` inside; its fill is the child background the caller pushed.
void release_notes_area(const char* id, const theme::Theme& t, std::string_view notes, float max_height,
                        float padding);

// A page's picture centred on `centre`, 16 × 16, tinted; false for a page without one.
bool draw_settings_icon(ImDrawList* dl, SettingsPage page, gui::Color tint, ImVec2 centre);

// Eight spokes around a ring, `size` its radius scale.
void draw_gear(ImDrawList* dl, gui::Color color, ImVec2 centre, float size);

// Where the last frame put each control of the page, by its row's label and the control's
// kind ("switch", "dropdown", "option", "play", "button", "slider", "skin"; an option goes by
// its own label; "text" is a row's label and description), for the checks of the window's layout. The window clears the list when it starts drawing a page.
struct PlacedControl {
    std::string row;
    std::string kind;
    gui::Rect rect;
};
const std::vector<PlacedControl>& placed_controls();
void clear_placed_controls();
// Records the item ImGui drew last under the current row.
void place_last_item(std::string_view kind);
// Names the row the next controls belong to (settings_row does it for its own).
void set_placing_row(std::string_view row);

// True when a switch is still sliding; cleared by the call (the window asks for a frame then).
bool take_widget_animation();

}  // namespace app
