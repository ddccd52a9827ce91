// The line-art icons: the view switch and pane header icons, the settings pages' icons and the
// two phones. Drawn on the pen's 24 × 24 grid in one colour, so a tint is simply that colour.
#include <cmath>

#include "painters/painters.h"
#include "painters/pen.h"

namespace app {

namespace {

// Angles in these icons run in radians with y pointing down, so an arc from kPi to 2 * kPi sweeps
// the upper half of its circle.
constexpr float kPi = 3.14159265359f;

// An icon is looked up by an exact match on its name string and drawn by the paired function on a
// fresh Pen.
struct NamedIcon {
    std::string_view name;
    void (*draw)(const Pen&);
};

void square_terminal(const Pen& p) {
    p.rect(3, 3, 21, 21, 3);
    p.lines({{7.5f, 9}, {10.5f, 12}, {7.5f, 15}});
    p.lines({{12.5f, 15}, {16.5f, 15}});
}

void message_square(const Pen& p) {
    p.rect(3, 4, 21, 16.5f, 2.5f);
    p.lines({{7.5f, 16.5f}, {7.5f, 20.5f}, {12, 16.5f}});
}

void app_window(const Pen& p) {
    p.rect(2.5f, 4, 21.5f, 20, 2.5f);
    p.lines({{2.5f, 9}, {21.5f, 9}});
    p.dot(5.75f, 6.5f, 0.85f);
    p.dot(8.5f, 6.5f, 0.85f);
}

void layout_grid(const Pen& p) {
    p.rect(3, 3, 10.5f, 10.5f, 1.5f);
    p.rect(13.5f, 3, 21, 10.5f, 1.5f);
    p.rect(3, 13.5f, 10.5f, 21, 1.5f);
    p.rect(13.5f, 13.5f, 21, 21, 1.5f);
}

// The branch mark: a trunk with a branch that leaves it, a ring at each end.
void git_branch(const Pen& p) {
    p.lines({{6, 3}, {6, 15}});
    p.circle(18, 6, 3);
    p.circle(6, 18, 3);
    p.lines({{18, 9}, {18, 10.5f}, {16.5f, 13}, {13, 14.5f}, {9, 15.5f}, {6, 15}});
}

void layout_dashboard(const Pen& p) {
    p.rect(3, 3, 10.5f, 12, 1.5f);
    p.rect(13.5f, 3, 21, 8, 1.5f);
    p.rect(13.5f, 11, 21, 21, 1.5f);
    p.rect(3, 15, 10.5f, 21, 1.5f);
}

void palette(const Pen& p) {
    p.circle(12, 12, 9);
    p.dot(8, 9.5f, 1.3f);
    p.dot(12, 7.2f, 1.3f);
    p.dot(16, 9.5f, 1.3f);
    p.dot(8.3f, 14, 1.3f);
    p.circle(15, 15.5f, 1.8f);
}

void bot(const Pen& p) {
    p.rect(4.5f, 8, 19.5f, 19.5f, 3);
    p.lines({{12, 8}, {12, 5}});
    p.dot(12, 4, 1.2f);
    p.dot(9, 13, 1.3f);
    p.dot(15, 13, 1.3f);
    p.lines({{10, 16.5f}, {14, 16.5f}});
    p.lines({{2, 12}, {2, 15.5f}});
    p.lines({{22, 12}, {22, 15.5f}});
}

void bell(const Pen& p) {
    p.lines({{6, 17}, {6, 11}});
    // The dome's ends, at angles kPi and 2 * kPi, land on (6, 11) and (18, 11), the tops of the
    // two side lines.
    p.arc(12, 11, 6, kPi, 2 * kPi);
    p.lines({{18, 11}, {18, 17}});
    p.lines({{3.5f, 17}, {20.5f, 17}});
    // 0 to kPi sweeps the lower half of the circle, so the clapper hangs below the rim at y = 17.
    p.arc(12, 18.5f, 2, 0, kPi);
    p.lines({{12, 3}, {12, 5}});
}

void command(const Pen& p) {
    p.lines({{9, 6.5f}, {9, 17.5f}});
    p.lines({{15, 6.5f}, {15, 17.5f}});
    p.lines({{6.5f, 9}, {17.5f, 9}});
    p.lines({{6.5f, 15}, {17.5f, 15}});
    // Each corner loop goes round its outer three quarters.
    p.arc(6.5f, 6.5f, 2.5f, 0, -1.5f * kPi);
    p.arc(17.5f, 6.5f, 2.5f, kPi, 2.5f * kPi);
    p.arc(6.5f, 17.5f, 2.5f, -0.5f * kPi, -2 * kPi);
    p.arc(17.5f, 17.5f, 2.5f, kPi, -0.5f * kPi);
}

void cloud(const Pen& p) {
    p.arc(7.5f, 15, 4, 0.5f * kPi, 1.5f * kPi);
    // The middle lobe is trimmed 0.29 rad off the horizontal at each end, so it starts near (7.2,
    // 10.9), close to the top (7.5, 11) of the left lobe. The right side matches this.
    p.arc(12.5f, 12.5f, 5.5f, kPi + 0.29f, 2 * kPi - 0.29f);
    p.arc(17.5f, 15, 4, 1.5f * kPi, 2.5f * kPi);
    p.lines({{7.5f, 19}, {17.5f, 19}});
}

void download(const Pen& p) {
    p.lines({{12, 3.5f}, {12, 15}});
    p.lines({{7, 10.5f}, {12, 15.5f}, {17, 10.5f}});
    p.lines({{4, 15}, {4, 20}, {20, 20}, {20, 15}});
}

void handset(const Pen& p) {
    // This arc is 3 grid units wide instead of the pen's 1.75. Trimming 0.35 rad puts its left end
    // near (5.0, 12.4), on top of the left ear pad.
    p.arc(12, 15, 7.5f, kPi + 0.35f, 2 * kPi - 0.35f, 3);
    p.fill_rect(2, 12.5f, 8, 16.5f, 1.5f);
    p.fill_rect(16, 12.5f, 22, 16.5f, 1.5f);
}

void rotary(const Pen& p) {
    p.arc(12, 10.5f, 7, kPi + 0.4f, 2 * kPi - 0.4f, 2.4f);
    p.fill_rect(3, 8, 8, 10.5f, 1.2f);
    p.fill_rect(16, 8, 21, 10.5f, 1.2f);
    // A closed trapezoid for the base: a narrow top at y = 12.5 widening to the foot at y = 20.5.
    p.lines({{6.5f, 12.5f}, {17.5f, 12.5f}, {20, 20.5f}, {4, 20.5f}}, true);
    p.circle(12, 16.5f, 2.6f);
    p.dot(12, 16.5f, 0.8f);
}

// These names are exactly the strings line_icon accepts. Any other name matches nothing.
constexpr NamedIcon kLineIcons[] = {
    {"square-terminal", square_terminal}, {"message-square", message_square},     {"app-window", app_window},
    {"layout-grid", layout_grid},         {"layout-dashboard", layout_dashboard}, {"git-branch", git_branch},
};

constexpr NamedIcon kSettingsIcons[] = {
    {"ic-palette", palette}, {"ic-bot", bot},     {"ic-bell", bell},
    {"ic-command", command}, {"ic-cloud", cloud}, {"ic-download", download},
};

// A linear scan where the first matching name draws. If no name matches, the loop ends and nothing
// is drawn.
template <std::size_t N>
void draw_named(const NamedIcon (&set)[N], ImDrawList* dl, std::string_view name, const gui::Rect& r, gui::Color tint) {
    for (const NamedIcon& icon : set)
        if (icon.name == name) return icon.draw(Pen(dl, r, tint));
}

}  // namespace

void line_icon(ImDrawList* dl, std::string_view name, const gui::Rect& r, gui::Color tint) {
    draw_named(kLineIcons, dl, name, r, tint);
}

void settings_icon(ImDrawList* dl, std::string_view name, const gui::Rect& r, gui::Color tint) {
    draw_named(kSettingsIcons, dl, name, r, tint);
}

void draw_phone(ImDrawList* dl, Phone phone, const gui::Rect& r, gui::Color tint) {
    Pen pen(dl, r, tint);
    // Any value other than Phone::Rotary draws the handset.
    if (phone == Phone::Rotary)
        rotary(pen);
    else
        handset(pen);
}

}  // namespace app
