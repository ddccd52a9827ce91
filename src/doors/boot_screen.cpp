/*
 * Draws one boot-splash frame as a function of time alone, in layers: a gradient sky, then clouds,
 * logo and word mark, then the status text, the progress train and the skip hint. boot_block
 * decides which progress slots are lit from t, so any frame can be drawn without keeping state
 * between calls.
 */
#include "doors/boot_screen.h"

#include <imgui.h>

#include <cmath>

#include "doors/door_logo.h"
#include "doors/primitives.h"
#include "theme/paint.h"

namespace doors {

namespace {

struct Cloud {
    float x, y, k;  // centre as shares of the width and height; size as a share of the width
    std::uint8_t alpha;
};
constexpr Cloud kClouds[] = {
    {0.18f, 0.22f, 0.07f, 40}, {0.24f, 0.25f, 0.05f, 34}, {0.78f, 0.30f, 0.08f, 36},
    {0.85f, 0.27f, 0.05f, 30}, {0.50f, 0.82f, 0.12f, 26}, {0.12f, 0.70f, 0.06f, 28},
};

// Equal colour and alpha in premultiplied form is white at that opacity.
gui::Color white(std::uint8_t alpha) { return gui::Color::premultiplied(alpha, alpha, alpha, alpha); }

void clouds(ImDrawList* dl, const gui::Rect& r) {
    float w = r.width(), h = r.height();
    for (const Cloud& c : kClouds) {
        float x = r.x0 + c.x * w, y = r.y0 + c.y * h, kw = c.k * w;
        ImU32 col = white(c.alpha).to_imgui();
        // Each cloud is three overlapping circles of radius 0.55·kw, at −0.7, 0 and +0.7 kw
        // across, with the middle one raised by 0.25·kw.
        dl->AddCircleFilled({x - 0.7f * kw, y}, 0.55f * kw, col);
        dl->AddCircleFilled({x, y - 0.25f * kw}, 0.55f * kw, col);
        dl->AddCircleFilled({x + 0.7f * kw, y}, 0.55f * kw, col);
    }
}

void word_mark(ImDrawList* dl, float cx, float cy) {
    using theme::Align;
    const float left = cx - 80;
    // A translucent copy offset by 3 points is drawn first, so it shows as a shadow behind the
    // white text.
    theme::text(dl, {left + 3, cy - 30 + 3}, Align::Left, "Doors", 76, gui::Color::premultiplied(0, 0, 0, 90));
    theme::text(dl, {left, cy - 30}, Align::Left, "Doors", 76, gui::Color::hex(0xffffff));
    float doors_width = theme::text_extent("Doors", 76).x;
    theme::text(dl, {left + doors_width + 8, cy - 52}, Align::Left, "98", 40, gui::Color::hex(0xe8b54a));
    theme::text(dl, {cx - 76, cy + 16}, Align::Left, "Quillmesh edition", 18, white(220));
}

void progress(ImDrawList* dl, float cx, float bottom, double t) {
    gui::Rect trough{cx - 160, bottom - 68, cx + 160, bottom - 52};
    theme::fill_rect(dl, trough, gui::Color::hex(0x102048));
    bevel(dl, {trough.x0 - 2, trough.y0 - 2, trough.x1 + 2, trough.y1 + 2}, false);
    for (int i = 0; i < kBootSlots; ++i) {
        BootBlock b = boot_block(i, t);
        if (!b.lit) continue;
        // Blocks are 14 wide every 17 points. Slot 17 spans cx + 131 to cx + 145, inside the
        // 320-wide trough.
        float x = cx - 158 + 17.0f * float(i);
        theme::fill_rect(dl, {x, bottom - 66, x + 14, bottom - 54}, gui::Color::hex(b.leading ? 0xe8b54a : 0x4a8ce0));
    }
}

}  // namespace

BootBlock boot_block(int slot, double t) {
    constexpr long kCycle = kBootSlots + 6;
    // Non-finite times are drawn as t = 0, so the cast below always gets a finite value.
    if (!std::isfinite(t)) t = 0;
    // A negative t gives a negative remainder, which is wrapped into 0..23 below.
    long p = long(std::floor(t * 14.0)) % kCycle;
    if (p < 0) p += kCycle;
    // Example: t = 1.0 gives p = 14, so slots 9 to 14 are lit and 13 and 14 lead. At p = 21 only
    // slots 16 and 17 are lit; from p = 24 it wraps to 0.
    bool lit = p - 6 < slot && slot <= p;
    return {lit, lit && p - slot < 2};
}

void boot_screen(ImDrawList* dl, const gui::Rect& r, double t) {
    ImVec2 c = theme::centre_of(r);
    ImU32 top = gui::Color::hex(0x1a3f8a).to_imgui(), bottom = gui::Color::hex(0x6fa8dc).to_imgui();
    dl->AddRectFilledMultiColor(theme::min_of(r), theme::max_of(r), top, top, bottom, bottom);
    clouds(dl, r);
    door_logo(dl, {c.x - 150 - 55, c.y - 30 - 55, c.x - 150 + 55, c.y - 30 + 55});
    word_mark(dl, c.x, c.y);
    theme::text(dl, {c.x, r.y1 - 92}, theme::Align::Centre, "Starting Doors 98...", 16, gui::Color::hex(0xffffff));
    progress(dl, c.x, r.y1, t);
    theme::text(dl, {c.x, r.y1 - 28}, theme::Align::Centre, "Click to skip", 12, white(170));
}

}  // namespace doors
