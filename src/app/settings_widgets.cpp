/*
 * Provides the building blocks the settings pages draw with: text and section helpers,
 * settings_row, and the controls that go in a row. settings_row draws the label and description on
 * the left. It then calls a control callback with a RowControl that sets the cursor for each
 * control, from the right edge leftward. Each widget records its rectangle, together with the name
 * set by set_placing_row, in a module-wide list until clear_placed_controls empties it. A switch
 * still sliding sets a flag that take_widget_animation reads and resets. Release notes are parsed
 * into lines and drawn in a child that sizes itself from the previous frame.
 */
#include "app/settings_widgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/settings_layout.h"
#include "doors/colors.h"
#include "doors/primitives.h"
#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

namespace {

// Set by toggle while any switch is between its two ends; cleared only by take_widget_animation.
bool g_animating = false;
// One record per drawn control: row name, kind and screen rectangle. It keeps growing until
// clear_placed_controls is called.
std::vector<PlacedControl> g_placed;
// The row name stamped on each record; it changes only through set_placing_row.
std::string g_row;

gui::Rect last_item() {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return {a.x, a.y, b.x, b.y};
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    // A string of only whitespace returns empty. Example: "  ab \n" gives "ab".
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// Drops each "**" pair and keeps a lone star. Example: "a **b** c" gives "a b c", and "***" gives
// "*".
std::string without_stars(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '*') {
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

void text_line(std::string_view text, float size, gui::Color color, bool wrap, gui::Family family) {
    ImGui::PushFont(gui::Fonts::of_current().get(family, size));
    ImGui::PushStyleColor(ImGuiCol_Text, color.to_imgui());
    // A wrap position of 0 wraps at the window's content edge. Pops run in the reverse order of
    // the pushes.
    if (wrap) ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (wrap) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void page_title(gui::Color title_color, gui::Color subtitle_color, std::string_view title, std::string_view subtitle) {
    ImGui::Dummy(ImVec2(0, 6));
    text_line(title, 24, title_color);
    text_line(subtitle, 13, subtitle_color, true);
    ImGui::Dummy(ImVec2(0, 10));
}

void section(gui::Color color, std::string_view text) {
    std::string upper(text);
    // Only ASCII a to z is raised. Other bytes, including UTF-8 letters, pass through unchanged.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    ImGui::Dummy(ImVec2(0, 12));
    text_line(upper, 11, color);
    ImGui::Dummy(ImVec2(0, 2));
}

void RowControl::place(float width, float height) {
    // Spacing goes only between controls, so the first control sits flush with the right edge.
    if (!first_) next_right_ -= spacing_;
    first_ = false;
    next_right_ -= width;
    // Centred vertically and rounded to a whole point. Example: a 24-tall control in a 40-tall row
    // starts 8 below the top.
    ImGui::SetCursorScreenPos(ImVec2(next_right_, std::round(top_ + (height_ - height) * 0.5f)));
}

bool settings_row(const theme::Theme& t, std::string_view label, std::string_view description,
                  const std::function<bool(RowControl&)>& control, float control_least) {
    const float w = ImGui::GetContentRegionAvail().x;
    // cw is the control column. The text wraps 12 points before it, and the max keeps the wrap
    // width at least 1 when the column takes the whole row.
    const float cw = row_control_width(w, control_least);
    ImGui::Dummy(ImVec2(0, 6));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Every control placed during this row is recorded under its label.
    set_placing_row(label);

    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(1.0f, w - cw - 12));
    ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, 14));
    ImGui::PushStyleColor(ImGuiCol_Text, t.text.to_imgui());
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::PopStyleColor();
    ImGui::PopFont();
    if (!description.empty()) {
        ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, 12));
        ImGui::PushStyleColor(ImGuiCol_Text, t.text_dim.to_imgui());
        ImGui::TextUnformatted(description.data(), description.data() + description.size());
        ImGui::PopStyleColor();
        ImGui::PopFont();
    }
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    place_last_item("text");
    // The row is at least as tall as a control, even for a label with no description.
    const float height = std::max(ImGui::GetItemRectSize().y, kRowControlHeight);

    // Both label and description go on the ID stack, so two rows with the same label but different
    // descriptions keep their controls apart.
    ImGui::PushID(label.data(), label.data() + label.size());
    ImGui::PushID(description.data(), description.data() + description.size());
    // The RowControl starts at the row's right edge, with the row's height for centring and cw as
    // the room the controls share.
    RowControl at(start.x + w, start.y, height, cw, ImGui::GetStyle().ItemSpacing.x);
    const bool changed = control(at);
    ImGui::PopID();
    ImGui::PopID();

    // The controls moved the cursor around, so it goes back to the row's start. A full-size dummy
    // then makes the next row begin below the taller of text and controls, followed by a 1-point
    // divider.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(w, height));
    const ImVec2 line = ImGui::GetCursorScreenPos();
    theme::fill_rect(ImGui::GetWindowDrawList(), {line.x, line.y, line.x + w, line.y + 1}, t.border);
    ImGui::Dummy(ImVec2(w, 1));
    return changed;
}

bool toggle(RowControl& at, gui::Color off, gui::Color on, bool& value, std::string_view id) {
    at.place(kSwitchWidth, 24);
    ImGui::PushID(id.data(), id.data() + id.size());
    const bool clicked = ImGui::InvisibleButton("##switch", ImVec2(kSwitchWidth, 24));
    const ImGuiID key = ImGui::GetItemID();
    ImGui::PopID();
    place_last_item("switch");
    if (clicked) value = !value;

    // Slides over a twelfth of a second; a switch seen for the first time starts where it is.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The slide position is kept in ImGui storage under the button's ID. The -1 default marks a
    // switch not seen before.
    float* slide = storage->GetFloatRef(key, -1.0f);
    const float target = value ? 1.0f : 0.0f;
    if (*slide < 0) *slide = target;
    // Moving 12 per second covers the full 0-to-1 travel in a twelfth of a second. At 60 frames a
    // second, each step is 0.2, so it takes 5 frames.
    const float step = ImGui::GetIO().DeltaTime * 12.0f;
    *slide = *slide < target ? std::min(target, *slide + step) : std::max(target, *slide - step);
    if (*slide != target) g_animating = true;
    const float s = *slide;

    gui::Color track = off.lerp_to(on, s);
    if (ImGui::IsItemHovered()) track = track.scaled(0.9f);
    const gui::Rect r = last_item();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::fill_rect(dl, r, track, 12);
    // The knob's centre moves between 12 points in from each end, so its 9-point radius stays
    // inside the rounded track.
    const float x = (r.x0 + 12) * (1 - s) + (r.x1 - 12) * s;
    dl->AddCircleFilled(ImVec2(x, (r.y0 + r.y1) * 0.5f), 9, gui::Color::rgb(255, 255, 255).to_imgui(), 24);
    return clicked;
}

bool setting_toggle(RowControl& at, const theme::Theme& t, bool& value, std::string_view id) {
    return toggle(at, t.border_strong, t.green, value, id);
}

// Leaves 4 points of the available room unused, never goes below least, and never goes above
// kDropdownMost.
float dropdown_width(float available, float least) { return std::clamp(available - 4, least, kDropdownMost); }

float dropdown_least(const std::vector<Choice>& options) {
    float widest = 0;
    for (const Choice& c : options) widest = std::max(widest, ImGui::CalcTextSize(c.label.c_str()).x);
    // The widest label plus padding on both sides plus the square arrow box, rounded up and then
    // clamped to the dropdown's limits.
    const float least = widest + 2 * ImGui::GetStyle().FramePadding.x + ImGui::GetFrameHeight();
    return std::clamp(std::ceil(least), kDropdownLeast, kDropdownMost);
}

bool dropdown_row(const theme::Theme& t, std::string_view label, std::string_view description, std::string_view id_salt,
                  const std::vector<Choice>& options, std::string& current) {
    // The row's control column also keeps the 4 points dropdown_width takes off.
    return settings_row(
        t, label, description, [&](RowControl& at) { return dropdown(at, id_salt, options, current); },
        dropdown_least(options) + 4);
}

bool dropdown(RowControl& at, std::string_view id_salt, const std::vector<Choice>& options, std::string& current) {
    // With no matching choice, the raw stored value is shown. If several choices match, the last
    // one wins.
    const std::string* shown = &current;
    for (const Choice& c : options)
        if (c.value == current) shown = &c.label;
    const float width = dropdown_width(at.available(), dropdown_least(options));
    at.place(width, ImGui::GetFrameHeight());
    ImGui::SetNextItemWidth(width);
    const std::string id = "##" + std::string(id_salt);
    bool changed = false;
    const bool open = ImGui::BeginCombo(id.c_str(), shown->c_str(), ImGuiComboFlags_HeightLarge);
    place_last_item("dropdown");
    if (open) {
        // In front of the modal that holds it, which comes to the front every frame.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        for (std::size_t i = 0; i < options.size(); ++i) {
            ImGui::PushID(int(i));
            const bool selected = options[i].value == current;
            // Picking the entry already selected reports no change.
            if (ImGui::Selectable(options[i].label.c_str(), selected) && !selected) {
                current = options[i].value;
                changed = true;
            }
            // Options are recorded with their own label as the row name, not the current row.
            g_placed.push_back({options[i].label, "option", last_item()});
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return changed;
}

std::vector<ImVec2> play_triangle(ImVec2 centre, float h, bool held) {
    // Example: h = 24 gives s = 5. The point shifts 1 to the right to look centred, and half a
    // point down and right while held.
    const float s = std::round(0.22f * h);
    const ImVec2 m(centre.x + 1 + (held ? 0.5f : 0), centre.y + (held ? 0.5f : 0));
    return {{m.x - 0.7f * s, m.y - s}, {m.x + s, m.y}, {m.x - 0.7f * s, m.y + s}};
}

// The frame height, at least 24, plus 6. play_button takes the 6 back off for the height, so the
// button is 6 points wider than it is tall.
float play_button_width() { return std::max(ImGui::GetFrameHeight(), 24.0f) + 6; }

bool play_button(RowControl& at, const theme::Theme& t) {
    const float h = play_button_width() - 6;
    at.place(h + 6, h);
    const bool clicked = ImGui::InvisibleButton("##play", ImVec2(h + 6, h));
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    place_last_item("play");
    const gui::Rect r = last_item();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (t.retro) {
        theme::fill_rect(dl, r, doors::kFace);
        doors::bevel(dl, r, !held);
    } else {
        const ImGuiStyle& style = ImGui::GetStyle();
        dl->AddRectFilled(theme::min_of(r), theme::max_of(r),
                          ImGui::GetColorU32(hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button), style.FrameRounding);
        if (style.FrameBorderSize > 0)
            dl->AddRect(theme::min_of(r), theme::max_of(r), ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0,
                        style.FrameBorderSize);
    }
    const gui::Color ink = t.retro ? doors::kBlack : hovered ? t.attention : t.text_dim;
    const auto p = play_triangle(theme::centre_of(r), h, held);
    dl->AddTriangleFilled(p[0], p[1], p[2], ink.to_imgui());
    if (hovered) {
        ImGui::SetTooltip("Play it");
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    return clicked;
}

float row_button_width(const char* label, float min_size) {
    // true hides any "##" suffix, so ID-only text does not widen the button.
    const float text = ImGui::CalcTextSize(label, nullptr, true).x;
    return std::max(min_size, text + ImGui::GetStyle().FramePadding.x * 2);
}

bool row_button(RowControl& at, const char* label, float min_size, std::string_view hover_text) {
    // The height is never below min_size or the frame height.
    const ImVec2 size(row_button_width(label, min_size), std::max(min_size, ImGui::GetFrameHeight()));
    at.place(size.x, size.y);
    const bool clicked = ImGui::Button(label, size);
    place_last_item("button");
    if (!hover_text.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%.*s", int(hover_text.size()), hover_text.data());
    return clicked;
}

std::vector<NoteLine> note_lines(std::string_view notes) {
    // Empty or whitespace-only notes become a single plain default line.
    if (trim(notes).empty()) return {{NoteLine::Kind::Plain, "Improvements and fixes."}};
    std::vector<NoteLine> out;
    // Each '\n'-separated piece becomes one entry after trimming. A trailing newline therefore
    // adds a final Space entry: "a\n" gives Plain "a", then Space.
    while (true) {
        const auto end = notes.find('\n');
        std::string_view line = trim(notes.substr(0, end));
        // Headings keep their stars; bullets and plain lines lose "**" pairs.
        if (line.empty())
            out.push_back({NoteLine::Kind::Space, {}});
        else if (line.starts_with("## "))
            out.push_back({NoteLine::Kind::Heading, std::string(line.substr(3))});
        else if (line.starts_with("### "))
            out.push_back({NoteLine::Kind::Heading, std::string(line.substr(4))});
        else if (line.starts_with("- ") || line.starts_with("* "))
            out.push_back({NoteLine::Kind::Bullet, without_stars(line.substr(2))});
        else
            out.push_back({NoteLine::Kind::Plain, without_stars(line)});
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }
    return out;
}

void release_notes(const theme::Theme& t, std::string_view notes) {
    for (const NoteLine& line : note_lines(notes)) {
        switch (line.kind) {
            case NoteLine::Kind::Space:
                ImGui::Dummy(ImVec2(0, 4));
                break;
            case NoteLine::Kind::Heading:
                ImGui::Dummy(ImVec2(0, 2));
                text_line(line.text, 13.5f, t.text, true);
                break;
            case NoteLine::Kind::Bullet:
                text_line("•", 13, t.attention);
                // The bullet and its text share a line; the text wraps at the window edge.
                ImGui::SameLine();
                text_line(line.text, 13, t.text_dim, true);
                break;
            case NoteLine::Kind::Plain:
                text_line(line.text, 13, t.text_dim, true);
                break;
        }
    }
}

void release_notes_area(const char* id, const theme::Theme& t, std::string_view notes, float max_height,
                        float padding) {
    // ImGui sizes a child before its content: the height the notes took last frame.
    float* content = ImGui::GetStateStorage()->GetFloatRef(ImGui::GetID(id), max_height);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
    ImGui::BeginChild(id, ImVec2(ImGui::GetContentRegionAvail().x, std::min(*content + 2 * padding, max_height)),
                      false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    const float top = ImGui::GetCursorPosY();
    release_notes(t, notes);
    *content = ImGui::GetCursorPosY() - top;
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

bool draw_settings_icon(ImDrawList* dl, SettingsPage page, gui::Color tint, ImVec2 centre) {
    std::string_view name;
    switch (page) {
        case SettingsPage::Appearance:
            name = "ic-palette";
            break;
        case SettingsPage::Agents:
            name = "ic-bot";
            break;
        case SettingsPage::Notifications:
            name = "ic-bell";
            break;
        case SettingsPage::Shortcuts:
            name = "ic-command";
            break;
        case SettingsPage::Sync:
            name = "ic-cloud";
            break;
        case SettingsPage::Updates:
            name = "ic-download";
            break;
        case SettingsPage::VoiceCall:
            // Voice call has no icon. The false tells the caller nothing was drawn.
            return false;
    }
    // The icon fills a 16 × 16 box around the centre.
    settings_icon(dl, name, {centre.x - 8, centre.y - 8, centre.x + 8, centre.y + 8}, tint);
    return true;
}

void draw_gear(ImDrawList* dl, gui::Color color, ImVec2 centre, float size) {
    // Eight teeth at 45° steps, each running from 0.75 to 1.25 of size, around a ring of radius
    // 0.8 size.
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * std::numbers::pi_v<float> / 4;
        const ImVec2 d(std::cos(a), std::sin(a));
        theme::segment(dl, {centre.x + d.x * 0.75f * size, centre.y + d.y * 0.75f * size},
                       {centre.x + d.x * 1.25f * size, centre.y + d.y * 1.25f * size}, color, 0.45f * size);
    }
    dl->AddCircle(centre, 0.8f * size, color.to_imgui(), 32, 0.3f * size);
}

const std::vector<PlacedControl>& placed_controls() { return g_placed; }
void clear_placed_controls() { g_placed.clear(); }
void set_placing_row(std::string_view row) { g_row = row; }
void place_last_item(std::string_view kind) { g_placed.push_back({g_row, std::string(kind), last_item()}); }

// A slider snapped to its step; the value is shown with its suffix.
bool step_slider(RowControl& at, const char* id, float& value, float min, float max, float step, const char* format) {
    const float width = at.available();
    at.place(width, ImGui::GetFrameHeight());
    ImGui::SetNextItemWidth(width);
    // AlwaysClamp keeps a typed value within min..max; snapping to the step happens only on frames
    // where the slider moved.
    const bool moved = ImGui::SliderFloat(id, &value, min, max, format, ImGuiSliderFlags_AlwaysClamp);
    place_last_item("slider");
    if (!moved) return false;
    value = snap_to_step(value, min, max, step);
    return true;
}

// A one-line text field of a fixed width; true on every edit.
bool text_field(RowControl& at, const char* id, std::string& value, float width, const char* hint) {
    // Returns true on every frame the text changes, not only when the field loses focus.
    at.place(width, ImGui::GetFrameHeight());
    ImGui::SetNextItemWidth(width);
    const bool edited = ImGui::InputTextWithHint(id, hint, &value);
    place_last_item("field");
    return edited;
}

// Reports whether a switch moved since the last call and resets the flag, so each motion is
// reported once.
bool take_widget_animation() { return std::exchange(g_animating, false); }

}  // namespace app
