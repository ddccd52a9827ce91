/*
 * Handles one frame of pointer input over the terminal view: Super-hover links, context-menu
 * clicks, mouse reports to the program or drag selection, and the wheel. handle_pointer builds a
 * Pointer for the frame and calls its steps in a fixed order: links_with_super sets link_pressed
 * and straight_link, which mouse_reports and drag_selection then read to leave link clicks alone.
 * State lasting across frames lives in the Terminal: the held button, the last motion cell, the
 * selection ends and the wheel's leftover points. Scroll events used by the wheel are consumed;
 * the other steps only skip events already consumed.
 */
#include "term/pointer.h"

#include <imgui.h>

#include <cstdlib>

#include "term/mouse.h"
#include "term/selection.h"

namespace term {

namespace {

using gui::Event;
using gui::EventKind;
using gui::PointerButton;

// Caps how many wheel reports or arrow keys a single frame sends.
constexpr int kMaxWheelReports = 12;
// GLFW counts the wheel in notches (1.0 each on X11); Linux terminals scroll 3 lines a notch.
constexpr int kLinesPerNotch = 3;

// Events already consumed never count as a button event.
bool is_button(const Event& e, PointerButton b, bool pressed) {
    return !e.consumed && e.kind == EventKind::PointerButton && e.button == b && e.pressed == pressed;
}

// Only the primary and middle buttons are reported to the program.
std::optional<uint8_t> report_code(PointerButton b) {
    if (b == PointerButton::Primary) return kMousePrimary;
    if (b == PointerButton::Middle) return kMouseMiddle;
    return std::nullopt;  // the secondary button opens the context menu
}

struct Pointer {
    Terminal& t;
    gui::FrameInput& input;
    const PointerFrame& f;
    bool link_pressed = false;   // the primary button went down on a link with Super: no reports
    bool straight_link = false;  // a link lies under the pointer where its text is

    // Report coordinates are logical cells, mapped back from visual order; the selection keeps the
    // visual cells cell_at gives.
    GridCell mapped(float x, float y) const { return t.logical_cell(f.area.cell_at(x, y), f.right_to_left); }
    bool on_text(float x, float y) const { return f.hovered && f.area.contains(x, y); }

    // Returns an underline only for a link lying where its text is; a Super press with the primary
    // button also hands the link to the terminal to open.
    std::optional<LinkUnderline> links_with_super() {
        if (!f.held.super || !input.pointer_known || !on_text(input.pointer_x, input.pointer_y)) return std::nullopt;
        GridCell cell = f.area.cell_at(input.pointer_x, input.pointer_y);
        auto hit = t.link_at(cell, f.right_to_left);
        if (!hit) return std::nullopt;
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        straight_link = hit->straight;
        // Any such press in the frame sets link_pressed, which keeps every button from being
        // reported or starting a selection for the rest of the frame.
        for (const Event& e : input.events)
            if (is_button(e, PointerButton::Primary, true) && e.mods.super && f.widget.contains(e.x, e.y))
                link_pressed = true;
        std::optional<LinkUnderline> underline;
        if (hit->straight) underline = LinkUnderline{cell.row, hit->start, hit->end};
        if (link_pressed) t.link_to_open = std::move(*hit);
        return underline;
    }

    void secondary_clicks(ViewResponse& response) {
        for (const Event& e : input.events) {
            // The last secondary press in the frame decides menu_link; a press outside the text
            // area clears it.
            if (!is_button(e, PointerButton::Secondary, true) || !f.hovered || !f.widget.contains(e.x, e.y)) continue;
            response.secondary_clicked = true;
            t.menu_link =
                f.area.contains(e.x, e.y) ? t.link_at(f.area.cell_at(e.x, e.y), f.right_to_left) : std::nullopt;
        }
    }

    void report(uint8_t code, const gui::Modifiers& mods, GridCell cell, bool pressed) {
        t.mouse_report(f.modes.mouse_encoding, code, mods, cell, pressed);
    }

    void mouse_reports() {
        MouseProtocol protocol = f.modes.mouse;
        // Motion is reported only under the two motion protocols.
        bool motion = protocol == MouseProtocol::ButtonMotion || protocol == MouseProtocol::AnyMotion;
        for (const Event& e : input.events) {
            if (e.consumed) continue;
            if (e.kind == EventKind::PointerMoved && motion) {
                // While a button is held, motion is sent as its code plus 32 (the primary becomes
                // 32) and only when the cell changes; the modifiers are those held now.
                if (t.mouse_held) {
                    GridCell cell = mapped(e.x, e.y);
                    if (cell == t.mouse_held->cell) continue;
                    report(uint8_t(t.mouse_held->code + kMouseMotion), f.held, cell, true);
                    t.mouse_held->cell = cell;
                } else if (protocol == MouseProtocol::AnyMotion && on_text(e.x, e.y)) {
                    // Only when the cell changes: a program does not want every pixel of a movement.
                    GridCell cell = mapped(e.x, e.y);
                    if (t.motion_cell == cell) continue;
                    report(kMouseMotionOnly, f.held, cell, true);
                    t.motion_cell = cell;
                }
            } else if (e.kind == EventKind::PointerButton) {
                auto code = report_code(e.button);
                // Buttons that are not reported and primary presses that open or land on a link
                // are left out.
                if (!code || link_pressed || (e.button == PointerButton::Primary && e.mods.super && straight_link))
                    continue;
                if (e.pressed) {
                    // A press off the text is neither reported nor remembered as held.
                    if (!on_text(e.x, e.y)) continue;
                    GridCell cell = mapped(e.x, e.y);
                    report(*code, e.mods, cell, true);
                    t.mouse_held = HeldButton{*code, cell};
                } else if (t.mouse_held) {
                    // The held button is forgotten on any release, but a release is reported only
                    // for that same button and never under the presses-only protocol.
                    bool held_one = t.mouse_held->code == *code;
                    t.mouse_held.reset();
                    if (held_one && protocol != MouseProtocol::Press) report(*code, e.mods, mapped(e.x, e.y), false);
                }
            }
        }
    }

    void drag_selection(ViewResponse& response) {
        for (const Event& e : input.events) {
            if (e.consumed) continue;
            if (is_button(e, PointerButton::Primary, true) && on_text(e.x, e.y) && !link_pressed &&
                !(e.mods.super && straight_link)) {
                // A click selects nothing (both ends on one cell) and so clears the selection.
                GridCell cell = f.area.cell_at(e.x, e.y);
                // Both ends start on the pressed cell, so a click alone leaves an empty selection.
                t.selection_anchor = t.selection_end = cell;
                t.selecting = true;
            } else if (e.kind == EventKind::PointerMoved && t.selecting) {
                t.selection_end = f.area.cell_at(e.x, e.y);
            } else if (is_button(e, PointerButton::Primary, false)) {
                // A release flags a selection only when ordered_selection of the two ends tests
                // true.
                if (t.selecting && ordered_selection(t.selection_anchor, t.selection_end)) response.selected = true;
                t.selecting = false;
            } else if (is_button(e, PointerButton::Middle, true) && on_text(e.x, e.y)) {
                response.middle_clicked = true;
            }
        }
    }

    void wheel() {
        if (!f.hovered) return;
        float points = 0;
        for (size_t i = 0; i < input.events.size(); ++i) {
            const Event& e = input.events[i];
            if (e.consumed || e.kind != EventKind::Scroll || e.mods.super) continue;
            // Scaling dy by the cell height makes one notch worth exactly one line to wheel_lines:
            // dy 1.0 gives one notch.
            points += e.dy * f.area.cell_height;
            input.consume(i);
        }
        int notches = wheel_lines(points, f.area.cell_height, t.wheel_rest);
        if (notches == 0) return;
        // A program reading the mouse gets one report per notch, up to the cap, and no scrolling
        // here.
        if (f.modes.mouse != MouseProtocol::None) {
            // A program that reads the mouse hears each notch once.
            GridCell cell = input.pointer_known ? mapped(input.pointer_x, input.pointer_y) : GridCell{};
            for (int i = 0; i < std::min(std::abs(notches), kMaxWheelReports); ++i)
                report(notches > 0 ? kMouseWheelUp : kMouseWheelDown, {}, cell, true);
            return;
        }
        // Otherwise each notch moves 3 lines, capped at 12: 5 notches make 15, sent as 12.
        int n = notches * kLinesPerNotch;
        int count = std::min(std::abs(n), kMaxWheelReports);
        if (f.modes.alt_screen) {
            // Programs on the alternate screen (pagers, editors) scroll with the arrow keys.
            std::string key = std::string(f.modes.app_cursor ? "\x1bO" : "\x1b[") + (n > 0 ? 'A' : 'B');
            std::string keys;
            for (int i = 0; i < count; ++i) keys += key;
            t.write(keys);
        } else if (auto screen = t.lock_screen()) {
            long offset = long(screen->view_offset()) + n;
            screen->set_view_offset(size_t(std::max(0L, offset)));
        }
    }
};

}  // namespace

std::optional<LinkUnderline> handle_pointer(Terminal& t, gui::FrameInput& input, const PointerFrame& f,
                                            ViewResponse& response) {
    Pointer p{t, input, f};
    // The text cursor is the default; a Super-hovered link then switches it to the hand.
    if (f.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    auto underline = p.links_with_super();
    p.secondary_clicks(response);
    // Any unconsumed press inside the widget while hovered counts as a click.
    for (const Event& e : input.events)
        if (!e.consumed && e.kind == EventKind::PointerButton && e.pressed && f.hovered && f.widget.contains(e.x, e.y))
            response.clicked = true;
    // Shift, or a view scrolled back, lets the user select even when the program asked for the
    // mouse.
    bool reporting = f.modes.mouse != MouseProtocol::None && !f.held.shift && !f.scrolled_back;
    if (reporting) {
        // While reporting, any selection in progress is dropped.
        t.selection_anchor.reset();
        t.selection_end.reset();
        t.selecting = false;
        p.mouse_reports();
    } else {
        p.drag_selection(response);
    }
    // The wheel is handled in either case, after buttons and motion.
    p.wheel();
    return underline;
}

}  // namespace term
