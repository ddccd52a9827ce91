#include "app/board/view_room.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/board/view_math.h"

namespace app::board {

namespace {

constexpr float kRoomGap = 10;    // between the free room and the bar or the map above which it ends
constexpr float kMargin = 16;     // left around the cards while they fit with it
constexpr float kLeastRoom = 60;  // a free room shorter than this holds no card worth the name

// A card along one axis: it starts at `start` (board units) and spans `scaled` × zoom + `fixed`
// points on screen; an agent card's frame and header keep their size.
struct Span {
    float start, scaled, fixed;
};
struct Spans {
    std::vector<Span> x, y;
};

void add(Spans& s, Span x, Span y) {
    for (float v : {x.start, x.scaled, x.fixed, y.start, y.scaled, y.fixed})
        if (!std::isfinite(v)) return;  // a card the view places again
    s.x.push_back(x);
    s.y.push_back(y);
}

Span agent_x(const CardSave& c) { return {c.x, std::max(c.w - kCardChromeW, 40.0f), kCardChromeW}; }
Span agent_y(const CardSave& c, float chrome) { return {c.y, std::max(c.h - chrome, 30.0f), chrome}; }

float least_start(const std::vector<Span>& spans) {
    float m = std::numeric_limits<float>::infinity();
    for (const Span& s : spans) m = std::min(m, s.start);
    return m;
}

// The largest zoom at which the spans, from the least start, take at most `room` points; infinite
// when no zoom makes them grow.
float zoom_for(const std::vector<Span>& spans, float least, float room) {
    float z = std::numeric_limits<float>::infinity();
    for (const Span& s : spans) {
        float grows = s.start - least + s.scaled;
        if (grows > 0) z = std::min(z, (room - s.fixed) / grows);
    }
    return z;
}

// The zoom for `room`, with the margin when that is above the smallest zoom.
float zoom_with_margin(const std::vector<Span>& spans, float least, float room) {
    float z = zoom_for(spans, least, room - 2 * kMargin);
    return z >= kMinZoom ? z : zoom_for(spans, least, room);
}

float extent(const std::vector<Span>& spans, float least, float zoom) {
    float e = 0;
    for (const Span& s : spans) e = std::max(e, (s.start - least + s.scaled) * zoom + s.fixed);
    return e;
}

// How far to move [p0, p0 + size) so that it lies in [r0, r1): not at all when it does, else to
// within the margin; what is larger than the room starts at its start.
float shift_into(float p0, float size, float r0, float r1) {
    if (p0 >= r0 && p0 + size <= r1) return 0;
    if (size > r1 - r0) return r0 - p0;
    if (size <= r1 - r0 - 2 * kMargin) {
        r0 += kMargin;
        r1 -= kMargin;
    }
    return p0 < r0 ? r0 - p0 : r1 - (p0 + size);
}

}  // namespace

gui::Rect free_room(const gui::Rect& area, const std::optional<gui::Rect>& map, const gui::Rect& bar) {
    float bottom = std::min(bar.y0, map ? map->y0 : bar.y0) - kRoomGap;
    gui::Rect room{area.x0, area.y0, area.x1, std::min(bottom, area.y1)};
    return room.height() < kLeastRoom ? area : room;
}

void fit(BoardSave& b, const gui::Rect& area, const gui::Rect& room, const ChromeOf& chrome) {
    Spans s;
    for (const CardSave& c : b.cards) add(s, agent_x(c), agent_y(c, chrome(c.id)));
    for (const auto* list : {&b.subs, &b.conv_cards})
        for (const SubCardSave& c : *list) add(s, {c.x, c.w, 0}, {c.y, c.h, 0});
    if (s.x.empty()) return;
    const float lx = least_start(s.x), ly = least_start(s.y);
    float z = std::min(zoom_with_margin(s.x, lx, room.width()), zoom_with_margin(s.y, ly, room.height()));
    if (std::isnan(z)) return;
    z = std::clamp(z, kMinZoom, 1.0f);  // a box without extent: any zoom shows it, 100 % does
    b.zoom = z;
    b.pan = {room.x0 - area.x0 + std::max((room.width() - extent(s.x, lx, z)) / 2, 0.0f) - lx * z,
             room.y0 - area.y0 + std::max((room.height() - extent(s.y, ly, z)) / 2, 0.0f) - ly * z};
}

void bring_into_view(BoardSave& b, const gui::Rect& area, const gui::Rect& room, const CardSave& c, float chrome) {
    const std::vector<Span> x{agent_x(c)}, y{agent_y(c, chrome)};
    for (const Span& s : {x[0], y[0]})
        if (!std::isfinite(s.start) || !std::isfinite(s.scaled) || !std::isfinite(s.fixed)) return;
    if (extent(x, c.x, b.zoom) > room.width() || extent(y, c.y, b.zoom) > room.height()) {
        float z = std::min(zoom_with_margin(x, c.x, room.width()), zoom_with_margin(y, c.y, room.height()));
        zoom_centre(b, area, std::min(z, b.zoom));
    }
    const gui::Rect r = card_rect(area, b, c, chrome);
    b.pan[0] += shift_into(r.x0, r.width(), room.x0, room.x1);
    b.pan[1] += shift_into(r.y0, r.height(), room.y0, room.y1);
}

bool in_view(const gui::Rect& area, const BoardSave& b, const CardSave& c, float chrome) {
    const gui::Rect r = card_rect(area, b, c, chrome);
    return r.x0 < area.x1 && area.x0 < r.x1 && r.y0 < area.y1 && area.y0 < r.y1;
}

}  // namespace app::board
