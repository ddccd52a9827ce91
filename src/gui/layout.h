#pragma once
// Panels: side, top and bottom strips carved off the window each frame, drawn as fixed
// undecorated windows, with our own splitters. What is left is the central area.
#include <algorithm>

#include "gui/color.h"

struct ImVec2;

namespace gui {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return std::max(0.0f, x1 - x0); }
    float height() const { return std::max(0.0f, y1 - y0); }
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    Rect shrunk(float by) const { return {x0 + by, y0 + by, std::max(x0 + by, x1 - by), std::max(y0 + by, y1 - by)}; }
    bool operator==(const Rect&) const = default;
};

class PanelLayout {
public:
    explicit PanelLayout(Rect screen) : rest_(screen) {}
    // Each take_* cuts a strip of at most the given size (never negative) off what remains.
    Rect take_left(float width);
    Rect take_right(float width);
    Rect take_top(float height);
    Rect take_bottom(float height);
    Rect remaining() const { return rest_; }

private:
    Rect rest_;
};

// A fixed window filling `rect` with `fill`, no title, no moving, no padding unless asked.
// Always pair with end_panel().
void begin_panel(const char* id, const Rect& rect, Color fill, float padding = 0.0f);
void end_panel();

enum class Edge { Left, Right };

// A side panel's draggable edge and 1-px line, in a thin window above the panels (call it after them) that none clips.
// A drag moves `width` from the width drawn, within [min, max]. Returns true while it is being dragged.
bool splitter(const char* id, const Rect& panel, Edge edge, float& width, float min, float max);

}  // namespace gui
