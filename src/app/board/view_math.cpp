/*
 * Maps saved board coordinates to screen points as area origin + pan + board × zoom, and back. The
 * zoom functions rewrite pan so that one point stays fixed on screen. The grid, mini map and label
 * functions only read the BoardSave they are given. map_click and the zoom and helpers functions
 * write pan, zoom or the hidden lists in it; no state is kept between calls.
 */
#include "app/board/view_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app::board {

namespace {

constexpr float kMapW = 200, kMapH = 126;           // the mini map's size with room
constexpr float kMapEdge = 14;                      // from the board's left and bottom edges
constexpr float kMapInset = 6;                      // inside the map, around what it shows
constexpr float kMapLeastW = 80, kMapLeastH = 50;  // smaller, no map

// x mod s in [0, s).
float positive_mod(float x, float s) {
    // std::fmod keeps the sign of x, so a negative remainder is lifted: x = -10, s = 28 gives -10,
    // then 18.
    float m = std::fmod(x, s);
    return m < 0 ? m + s : m;
}

}  // namespace

float card_chrome(bool compose_shown, float compose_height) {
    // With the message box, the chrome is the header, 12 more fixed points and the box: 43 + 12 +
    // 60 = 115 for a 60-point box.
    return compose_shown ? kCardHeader + 12 + compose_height : kCardHeader;
}

gui::Rect card_rect(const gui::Rect& area, const BoardSave& b, const CardSave& c, float chrome) {
    float x = area.x0 + b.pan[0] + c.x * b.zoom, y = area.y0 + b.pan[1] + c.y * b.zoom;
    // Only the part beyond the frame scales, and never below 40 board units: w = 218 at zoom 0.5
    // gives 18 + 200 × 0.5 = 118.
    float w = kCardChromeW + std::max(c.w - kCardChromeW, 40.0f) * b.zoom;
    float h = chrome + std::max(c.h - chrome, 30.0f) * b.zoom;
    return {x, y, x + w, y + h};
}

gui::Rect scaled_rect(const gui::Rect& area, const BoardSave& b, const SubCardSave& c) {
    float x = area.x0 + b.pan[0] + c.x * b.zoom, y = area.y0 + b.pan[1] + c.y * b.zoom;
    return {x, y, x + c.w * b.zoom, y + c.h * b.zoom};
}

bool touches(const gui::Rect& a, const gui::Rect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

void zoom_at(BoardSave& b, const gui::Rect& area, float qx, float qy, float d) {
    float z = b.zoom, nz = std::clamp(z * d, kMinZoom, kMaxZoom);
    float q[2] = {qx - area.x0, qy - area.y0};
    // The board point under q is (q − pan) / z; the new pan puts it back under q at nz. For q =
    // 100, pan = 0, z = 1 and nz = 2, the pan becomes −100.
    for (int i = 0; i < 2; ++i) b.pan[i] = q[i] - (q[i] - b.pan[i]) / z * nz;
    b.zoom = nz;
}

void zoom_centre(BoardSave& b, const gui::Rect& area, float new_zoom) {
    float nz = std::clamp(new_zoom, kMinZoom, kMaxZoom);
    float m[2] = {area.width() / 2, area.height() / 2};
    // Uses the same rule as zoom_at, with the area's centre, relative to the area, as the fixed
    // point.
    for (int i = 0; i < 2; ++i) b.pan[i] = m[i] - (m[i] - b.pan[i]) / b.zoom * nz;
    b.zoom = nz;
}

std::optional<DotGrid> dot_grid(const gui::Rect& area, const BoardSave& b) {
    float s = b.zoom * 28;
    // Written as a negation so that a NaN step also yields no grid.
    if (!(s > 7)) return std::nullopt;
    // The pan modulo the step puts the first dot at or after the area's edge, so the dots move
    // with the board.
    return DotGrid{s, area.x0 + positive_mod(b.pan[0], s), area.y0 + positive_mod(b.pan[1], s)};
}

std::optional<MiniMap> mini_map(const gui::Rect& area, const BoardSave& b) {
    auto box = b.bounds();
    if (!box) return std::nullopt;
    const float w = std::min(kMapW, area.width() - 2 * kMapEdge), h = std::min(kMapH, area.height() - 2 * kMapEdge);
    if (!(w >= kMapLeastW && h >= kMapLeastH)) return std::nullopt;
    MiniMap m;
    m.rect = {area.x0 + kMapEdge, area.y1 - kMapEdge - h, area.x0 + kMapEdge + w, area.y1 - kMapEdge};
    float z = b.zoom;
    // These are the board coordinates that sit at the area's corners.
    float vx0 = -b.pan[0] / z, vy0 = -b.pan[1] / z;
    float vx1 = vx0 + area.width() / z, vy1 = vy0 + area.height() / z;
    // The world box covers both the cards and the view, padded by 60 board units, so the view
    // frame always has cards or room around it.
    m.lo_x = std::fmin(box->x0, vx0) - 60;
    m.lo_y = std::fmin(box->y0, vy0) - 60;
    m.hi_x = std::fmax(box->x1, vx1) + 60;
    m.hi_y = std::fmax(box->y1, vy1) + 60;
    // The smaller of the two scales fits both axes inside the inset; the offsets then centre the
    // world box in the frame.
    m.k = std::min((w - 2 * kMapInset) / (m.hi_x - m.lo_x), (h - 2 * kMapInset) / (m.hi_y - m.lo_y));
    float cx = (m.rect.x0 + m.rect.x1) / 2, cy = (m.rect.y0 + m.rect.y1) / 2;
    m.ox = cx - (m.lo_x + m.hi_x) / 2 * m.k;
    m.oy = cy - (m.lo_y + m.hi_y) / 2 * m.k;
    gui::Rect v = m.to_map({vx0, vy0, vx1, vy1});
    gui::Rect in = m.rect.shrunk(2);
    // The view outline is clamped 2 points inside the frame, so a view far from the cards still
    // shows as an edge.
    m.view = {std::clamp(v.x0, in.x0, in.x1), std::clamp(v.y0, in.y0, in.y1), std::clamp(v.x1, in.x0, in.x1),
              std::clamp(v.y1, in.y0, in.y1)};
    return m;
}

void map_click(BoardSave& b, const gui::Rect& area, const MiniMap& map, float qx, float qy) {
    // Inverts to_map, then sets the pan so that centre = pan + board × zoom.
    float bx = (qx - map.ox) / map.k, by = (qy - map.oy) / map.k;
    b.pan = {area.width() / 2 - bx * b.zoom, area.height() / 2 - by * b.zoom};
}

std::string zoom_label(float zoom) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", double(zoom) * 100);
    return text;
}

std::string count_text(std::size_t tabs, const BoardSave& b) {
    std::string s = std::to_string(tabs) + (tabs == 1 ? " agent" : " agents");
    if (!b.subs.empty()) s += " · " + std::to_string(b.subs.size()) + " helpers";
    if (b.show_convs && !b.conv_cards.empty()) s += " · " + std::to_string(b.conv_cards.size()) + " other";
    return s;
}

std::string helpers_label(const BoardSave& b) {
    // While any card is hidden the button brings cards back; only then does it toggle the working
    // filter.
    if (!b.hidden.empty() || !b.hidden_convs.empty()) return "Show closed";
    return b.running_only ? "Helpers: working" : "Helpers: all";
}

void helpers_click(BoardSave& b) {
    if (!b.hidden.empty() || !b.hidden_convs.empty()) {
        b.hidden.clear();
        b.hidden_convs.clear();
        b.running_only = false;
    } else {
        b.running_only = !b.running_only;
    }
}

}  // namespace app::board
