// The strip along the bottom: the start button, a button per open project with the active one's
// tabs beside it, and the tray with the working dot and the clock.
#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "app/status_color.h"
#include "app/taskbar_layout.h"
#include "app/taskbar_widgets.h"
#include "bidi/bidi.h"
#include "doors/colors.h"
#include "doors/door_logo.h"
#include "doors/primitives.h"
#include "painters/elide_middle.h"
#include "painters/painters.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"

namespace app {

namespace {

// kKeysSize is also the size the palette shortcut is measured at for start_button_width, so the
// start button's width matches the label drawn in it.
constexpr float kLabelSize = 12.5f;
constexpr float kKeysSize = 12.0f;
// The folder colour for a project without a colour of its own in the retro skin; other skins fall
// back to the theme's dim text colour.
constexpr gui::Color kNoColorFolder = gui::Color::hex(0xe0b030);

// None, and any value the switch does not return for, yields a transparent colour, so a dot drawn
// with it shows nothing.
gui::Color indicator_color(const theme::Theme& t, Indicator i) {
    switch (i) {
        case Indicator::Attention:
            return t.attention;
        case Indicator::Working:
            return t.working;
        case Indicator::Unseen:
            return t.unseen;
        case Indicator::None:
            break;
    }
    return gui::Color::transparent();
}

// The text is passed as a "%s" argument, so a title holding '%' is shown as it is and not read as
// a format.
void tooltip(const std::string& text) { ImGui::SetTooltip("%s", text.c_str()); }

}  // namespace

// Lays out the strip, then paints and senses it in one pass: start button, separator, the active
// group's plate, project and tab buttons, then the tray. Clicks either change state here (start
// menu, palette, active project) or append a FocusTerminal action to `actions`.
void Quillmesh::doors_taskbar(const gui::Rect& r, Actions& actions) {
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Buttons run from y0 + 4 to y0 + 28 in taskbar_layout, so cy is their vertical middle.
    const float cy = r.y0 + 16;
    const gui::Color ink = t.retro ? doors::kBlack : t.text;

    if (t.retro) {
        theme::fill_rect(dl, r, doors::kFace);
        // The 0.5 offsets put each one-pixel line on a pixel's centre so it is drawn crisp: a
        // light line, then a white one just below it.
        theme::crisp_segment(dl, ImVec2(r.x0, r.y0 + 0.5f), ImVec2(r.x1, r.y0 + 0.5f), doors::kLight);
        theme::crisp_segment(dl, ImVec2(r.x0, r.y0 + 1.5f), ImVec2(r.x1, r.y0 + 1.5f), doors::kWhite);
    } else {
        theme::fill_rect(dl, r, t.panel);
        theme::fill_rect(dl, {r.x0, r.y0, r.x1, r.y0 + 1}, t.border);
    }

    // Closed projects get no button; `open` keeps the indexes of the others in order, and the
    // layout hands them back as TaskButton::project.
    std::vector<std::size_t> open;
    for (std::size_t p = 0; p < projects.size(); ++p)
        if (!projects[p].closed) open.push_back(p);
    // With no projects, or an active index past the end, the layout places no tab buttons.
    const bool active_valid = active < projects.size();
    const std::size_t tabs = active_valid ? projects[active].tabs.size() : 0;
    const std::string palette_keys = gui::shortcut_label(keys::palette());
    const TaskbarLayout l = taskbar_layout(
        r, start_button_width(t.retro, theme::text_extent(palette_keys, kKeysSize).x), open, active, tabs);

    // Start button.
    const gui::Rect& sb = l.start;
    Sensed start = sense("doors-start", sb);
    if (t.retro) {
        theme::fill_rect(dl, sb, doors::kFace);
        doors::bevel(dl, sb, !start_menu_open);
        // While the start menu is open the retro bevel is sunken, and the logo and label move one
        // pixel down and right.
        float shift = start_menu_open ? 1.0f : 0.0f;
        doors::door_logo(dl, {sb.x0 + 5 + shift, sb.y0 + 4 + shift, sb.x0 + 21 + shift, sb.y0 + 20 + shift});
        theme::text(dl, ImVec2(sb.x0 + 25 + shift, cy + shift), theme::Align::Left, "Doors", 14, doors::kBlack);
        if (start.hovered) tooltip("Click here to begin.");
    } else {
        task_button_face(dl, t, sb, palette.open, start.hovered);
        // 16 × 0.12 = 1.92 px added on every side turns the 16 px logo box into one about 19.84 px
        // square.
        const float grow = 16 * 0.12f;
        draw_logo(dl, {sb.x0 + 6 - grow, cy - 8 - grow, sb.x0 + 22 + grow, cy + 8 + grow});
        theme::text(dl, ImVec2(sb.x0 + kStartLabelLeft, cy), theme::Align::Left, palette_keys, kKeysSize, t.text_dim);
        if (start.hovered) tooltip("Find any action (" + palette_keys + ")");
    }
    // In the retro skin a click toggles the start menu; otherwise it toggles the palette, whose
    // open state also gives the button its pressed face.
    if (start.clicked) {
        if (t.retro)
            start_menu_open = !start_menu_open;
        else
            palette.toggle();
    }

    // Separator.
    const float sx = l.separator_x;
    if (t.retro) {
        theme::crisp_segment(dl, ImVec2(sx + 0.5f, r.y0 + 5), ImVec2(sx + 0.5f, r.y0 + 27), doors::kShade);
        theme::crisp_segment(dl, ImVec2(sx + 1.5f, r.y0 + 5), ImVec2(sx + 1.5f, r.y0 + 27), doors::kWhite);
    } else {
        theme::crisp_segment(dl, ImVec2(sx + 0.5f, r.y0 + 8), ImVec2(sx + 0.5f, r.y0 + 24), t.border);
    }

    // Project and tab buttons; the plate goes first so that it lies beneath the active group.
    if (!t.retro && l.plate) {
        // Only non-retro skins draw the plate, and the layout sets it only when the active
        // project's button fitted.
        theme::fill_rect(dl, *l.plate, t.surface, 8);
        theme::outline_rect(dl, *l.plate, t.border, 8, 1);
    }
    const std::uint64_t now = now_ms();
    const std::vector<std::uint64_t> visible = visible_tab_ids();
    // The switch waits until after the loop, so every button of this frame is drawn against the
    // same active project and layout.
    std::optional<std::size_t> switch_to;
    for (const TaskButton& b : l.buttons) {
        const Project& project = projects[b.project];
        const gui::Rect& br = b.rect;
        if (!b.tab) {
            std::vector<TabSignal> signals;
            for (const Tab& tab : project.tabs) signals.push_back({tab.status(now), tab.unseen_finish});
            const Indicator ind = project_indicator(signals);
            const bool is_active = b.project == active;
            // Project buttons are keyed by their index, tab buttons by the tab's id.
            Sensed s = sense("task-proj" + std::to_string(b.project), br);
            if (s.hovered) tooltip(project_hover(project.name, project.tabs.size()));
            task_button_face(dl, t, br, is_active, s.hovered);
            if (!t.retro && !is_active) theme::outline_rect(dl, br, t.border, 6, 1);
            folder_glyph(dl, br.x0, cy, project_color(project.color).value_or(t.retro ? kNoColorFolder : t.text_dim));
            // 30 px goes to the folder glyph and padding, 42 px when the indicator dot also sits
            // at the right edge; a 132 px button with a dot holds floor((132 − 42) / 7) = 12
            // characters.
            const float reserved = ind == Indicator::None ? 30.0f : 42.0f;
            theme::text(dl, ImVec2(br.x0 + 26, cy), theme::Align::Left,
                        elide(project.name, label_chars(br.width(), reserved)), kLabelSize, ink);
            if (ind != Indicator::None) {
                const ImVec2 dot(br.x1 - 10, cy);
                dl->AddCircleFilled(dot, 4, indicator_color(t, ind).to_imgui());
                if (ind == Indicator::Attention) {
                    // s01 swings between 0 and 1 with a period of about 2.09 s; the ring's radius
                    // grows from 5.5 to 7.5 as its colour scale falls from 0.7 to 0.
                    const float s01 = std::sin(3.0f * float(ImGui::GetTime())) * 0.5f + 0.5f;
                    dl->AddCircle(dot, 2 * s01 + 5.5f, t.attention.scaled((1 - s01) * 0.7f).to_imgui(), 0, 1.2f);
                    // The pulse needs frames of its own, so another is asked for after
                    // kStatusFrameMs even when nothing else changes.
                    if (repaint_) repaint_->animate_after(kStatusFrameMs);
                }
            }
            // Clicking the project that is already active does nothing.
            if (s.clicked && !is_active) switch_to = b.project;
            continue;
        }
        const Tab& tab = project.tabs[*b.tab];
        Sensed s = sense("doors-task" + std::to_string(tab.id), br);
        const std::string title = tab.display_title();
        if (s.hovered) tooltip(title);
        // A tab button looks pressed when focus was requested for its tab, or when its tab is the
        // only one visible.
        const bool pressed = focus_request == tab.id || (visible.size() == 1 && visible[0] == tab.id);
        task_button_face(dl, t, br, pressed, s.hovered);
        const ImVec2 dot(br.x0 + 10, cy);
        dl->AddCircleFilled(dot, 4, status_color(t, tab.status(now)).to_imgui());
        // The retro skin rings the status dot with a thin translucent black outline.
        if (t.retro) dl->AddCircle(dot, 4, gui::Color::premultiplied(0, 0, 0, 120).to_imgui(), 0, 1);
        // The title is put in bidi display order before eliding from the middle; 26 px is kept for
        // the status dot and padding.
        theme::text(dl, ImVec2(br.x0 + 19, cy), theme::Align::Left,
                    elide_middle(bidi::display_string(title), label_chars(br.width(), 26)), kLabelSize, ink);
        if (s.clicked) {
            maximized.reset();
            actions.push_back(Action::FocusTerminal{tab.id});
        }
    }
    if (switch_to) {
        // Saved right after the switch, so the new active project is stored.
        select_project(*switch_to);
        save();
    }

    // Tray.
    if (t.retro) {
        theme::fill_rect(dl, l.tray, doors::kFace);
        doors::bevel(dl, l.tray, false);
    }
    // The working dot is drawn only while at least one agent works; its hover area is a 14 px
    // square centred on the dot.
    if (std::size_t w = working_agents(); w > 0) {
        const ImVec2 dot(l.tray.x0 + 12, cy);
        dl->AddCircleFilled(dot, 4.5f, t.working.to_imgui());
        if (sense("doors-tray-work", {dot.x - 7, cy - 7, dot.x + 7, cy + 7}).hovered) tooltip(working_hover(w));
    }
    theme::text(dl, ImVec2(l.tray.x1 - 8, cy), theme::Align::Right, clock_text_at(now), 13,
                t.retro ? doors::kBlack : t.text_dim);
    // The clock shows minutes: the next frame it needs is at the next minute.
    if (repaint_) repaint_->request_after(60'000 - now % 60'000);
}

}  // namespace app
