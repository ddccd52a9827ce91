#include "app/board/control_bar.h"

#include <algorithm>

namespace app::board {

namespace {

constexpr float kFullWidth = 646;  // the bar's width when it has the room
constexpr float kEdge = 14;        // from the area's right edge, and the map's left
constexpr float kBottom = 12;      // from the area's bottom
constexpr float kPad = 12;         // inside the bar, left and right of its parts
constexpr float kTop = 5;          // a button below its row's top
constexpr float kRow = 33;         // one row: a button and the space under it
constexpr float kButtonH = 28;
constexpr float kMapGap = 10;       // between the map and the bar
constexpr int kRowsBesideMap = 3;  // as many as stand within the map's height

// The parts that wrap as a whole: the count, the four buttons, and the zoom (−, the percentage
// and +, read together). `gap` is the space before a part that follows another on its row.
struct Part {
    float width, gap;
};
constexpr std::size_t kParts = 6;
constexpr std::size_t kZoomPart = 5;
constexpr float kZoomStep = 28 + 4, kPercentStep = 52 + 4;  // − then the percentage, each with its gap

struct Flow {
    std::array<int, kParts> row{};
    std::array<float, kParts> x{};  // from the left of the bar's parts
    int rows = 1;
    float width = 0;  // of the widest row
};

// Left to right, a part that would pass `room` starting the next row.
Flow flow(const std::array<Part, kParts>& parts, float room) {
    Flow f;
    float end = 0;
    for (std::size_t i = 0; i < kParts; ++i) {
        float x = i == 0 ? 0 : end + parts[i].gap;
        if (i > 0 && x + parts[i].width > room) {
            ++f.rows;
            x = 0;
        }
        f.row[i] = f.rows - 1;
        f.x[i] = x;
        end = x + parts[i].width;
        f.width = std::max(f.width, end);
    }
    return f;
}

}  // namespace

BarLayout bar_layout(const gui::Rect& area, const std::optional<gui::Rect>& map, float count_width) {
    const std::array<Part, kParts> parts{
        {{count_width, 0}, {118, 14}, {86, 4}, {46, 4}, {36, 4}, {28 + 4 + 52 + 4 + 28, 4 + 8}}};
    const float right = area.x1 - kEdge;
    float room = right - (map ? map->x1 + kMapGap : area.x0 + kEdge);
    float bottom = area.y1 - kBottom;
    Flow f = flow(parts, room - 2 * kPad);
    if (map && f.rows > kRowsBesideMap) {
        room = right - (area.x0 + kEdge);
        bottom = map->y0 - kMapGap;
        f = flow(parts, room - 2 * kPad);
    }
    float width = f.width + 2 * kPad;
    if (f.rows == 1) width = std::max(width, std::min(kFullWidth, room));

    BarLayout l;
    l.rect = {right - width, bottom - (kTop + float(f.rows) * kRow), right, bottom};
    auto at = [&](std::size_t part, float dx, float w) {
        float x = l.rect.x0 + kPad + f.x[part] + dx, y = l.rect.y0 + kTop + float(f.row[part]) * kRow;
        return gui::Rect{x, y, x + w, y + kButtonH};
    };
    const gui::Rect count = at(0, 0, count_width);
    l.count_x = count.x0;
    l.count_y = (count.y0 + count.y1) / 2;
    for (std::size_t b = 0; b < 4; ++b) l.buttons[b] = at(b + 1, 0, parts[b + 1].width);
    l.buttons[std::size_t(BarButton::ZoomOut)] = at(kZoomPart, 0, 28);
    l.buttons[std::size_t(BarButton::Zoom)] = at(kZoomPart, kZoomStep, 52);
    l.buttons[std::size_t(BarButton::ZoomIn)] = at(kZoomPart, kZoomStep + kPercentStep, 28);
    return l;
}

}  // namespace app::board
