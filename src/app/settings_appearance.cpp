// The Appearance page: skin tiles, the taskbar and start screen, text sizes and fonts. The frame
// applies what changed from its next frame on.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/quillmesh.h"
#include "app/setting_ranges.h"
#include "app/settings_layout.h"
#include "app/settings_widgets.h"
#include "app/term_size.h"
#include "doors/colors.h"
#include "doors/door_logo.h"
#include "doors/primitives.h"
#include "gui/shortcut.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::ThemeName;

// Tile size and gap in pixels. skin_tiles uses them to work out how many tiles fit on a line and
// where each tile's miniature and label go.
constexpr float kTileW = 118, kTileH = 98, kTileGap = 12;

// Joins the key caps with "+" and puts none before the first cap. For example, caps "A" and "B"
// give "A+B", one cap gives just that cap, and no caps give an empty string.
std::string caps_label(const gui::Shortcut& s) {
    std::string out;
    for (const std::string& cap : key_caps(s)) out += (out.empty() ? "" : "+") + cap;
    return out;
}

// Draws a small picture of a non-retro skin in that skin's own colours: a 30 px side strip with
// rounded left corners, three short bars on it, three text bars and a dot. `at` takes an offset
// from the miniature's top-left corner plus a width and height.
void plain_miniature(ImDrawList* dl, const gui::Rect& m, const theme::Theme& tt) {
    auto at = [&](float x, float y, float w, float h) {
        return gui::Rect{m.x0 + x, m.y0 + y, m.x0 + x + w, m.y0 + y + h};
    };
    theme::fill_rect(dl, m, tt.bg, 8);
    dl->AddRectFilled(ImVec2(m.x0, m.y0), ImVec2(m.x0 + 30, m.y1), tt.panel.to_imgui(), 8,
                      ImDrawFlags_RoundCornersLeft);
    theme::fill_rect(dl, at(6, 14, 17, 4), tt.attention, 2);
    theme::fill_rect(dl, at(6, 25, 17, 4), tt.text_faint, 2);
    theme::fill_rect(dl, at(6, 36, 17, 4), tt.text_faint, 2);
    theme::fill_rect(dl, at(38, 12, 60, 5), tt.text, 2);
    theme::fill_rect(dl, at(38, 23, 44, 5), tt.text_dim, 2);
    theme::fill_rect(dl, at(38, 34, 52, 5), tt.green, 2);
    dl->AddCircleFilled(ImVec2(m.x1 - 12, m.y0 + 58), 5, tt.accent.to_imgui(), 16);
}

// Draws the retro skin's picture from fixed colours rather than from a Theme. Unlike
// plain_miniature, `at` here takes two corners relative to the top-left, so at(14, 8, 92, 52) is
// 78 by 44 px. The bar is the bottom 12 px.
void retro_miniature(ImDrawList* dl, const gui::Rect& m) {
    auto at = [&](float x0, float y0, float x1, float y1) {
        return gui::Rect{m.x0 + x0, m.y0 + y0, m.x0 + x1, m.y0 + y1};
    };
    theme::fill_rect(dl, m, gui::Color::hex(0x008080));
    const gui::Rect window = at(14, 8, 14 + 78, 8 + 44);
    theme::fill_rect(dl, window, doors::kFace);
    doors::bevel(dl, window, true);
    doors::gradient(dl, at(16, 10, 16 + 74, 10 + 9), doors::kNavy, doors::kBlue);
    theme::fill_rect(dl, at(17, 21, 89, 49), doors::kBlack);
    const gui::Rect bar{m.x0, m.y1 - 12, m.x1, m.y1};
    theme::fill_rect(dl, bar, doors::kFace);
    doors::bevel(dl, bar, true);
    const gui::Rect start = at(2, 60, 2 + 26, 60 + 8);
    theme::fill_rect(dl, start, doors::kFace);
    doors::bevel(dl, start, true);
    doors::door_logo(dl, at(3, 60, 3 + 8, 60 + 8));
}

// One tile per skin, wrapping; a click chooses the skin (also the one chosen already).
bool skin_tiles(const theme::Theme& t, ThemeName& chosen) {
    bool changed = false;
    const float avail = ImGui::GetContentRegionAvail().x;
    // Tiles per line count one gap fewer than tiles. For example, 380 px available gives
    // (380+12)/(118+12) = 3.01, so 3 tiles. Any width narrower than one tile still gives 1.
    const int per_line = std::max(1, int((avail + kTileGap) / (kTileW + kTileGap)));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kTileGap, kTileGap));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int i = 0;
    for (ThemeName name : theme::kAllThemeNames) {
        // The first tile of each line skips SameLine, so the tiles wrap. For example, with 3 per
        // line, tiles 0, 3 and 6 start new lines.
        if (i++ % per_line != 0) ImGui::SameLine();
        // Every button shares the label "##skin", so pushing the enum value gives each tile its
        // own ID.
        ImGui::PushID(int(name));
        if (ImGui::InvisibleButton("##skin", ImVec2(kTileW, kTileH))) {
            chosen = name;
            changed = true;
        }
        ImGui::PopID();
        set_placing_row(theme::label(name));
        place_last_item("skin");
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 p = ImGui::GetItemRectMin();
        // The miniature takes the top 70 px of the 98 px tile. The label below it is centred at 85
        // px.
        const gui::Rect mini{p.x, p.y, p.x + kTileW, p.y + 70};
        if (name == ThemeName::Doors98)
            retro_miniature(dl, mini);
        else
            plain_miniature(dl, mini, theme::Theme::of(name));
        const bool is_chosen = name == chosen;
        // The chosen tile gets a 2 px accent outline. Other tiles get a 1 px border, drawn
        // stronger while hovered.
        if (is_chosen)
            theme::outline_rect(dl, mini, t.accent, 8, 2);
        else
            theme::outline_rect(dl, mini, hovered ? t.border_strong : t.border, 8, 1);
        theme::text(dl, {p.x + kTileW * 0.5f, p.y + 85}, theme::Align::Centre, theme::label(name), 13,
                    is_chosen ? t.text : t.text_dim);
    }
    ImGui::PopStyleVar();
    return changed;
}

const std::vector<Choice> kUiFonts = {{"Default", "Quillmesh default"},
                                      {"Geist", "Geist"},
                                      {"SF Pro", "SF Pro"},
                                      {"Helvetica Neue", "Helvetica Neue"},
                                      {"Avenir Next", "Avenir Next"}};
const std::vector<Choice> kTermFonts = {{"Default", "Quillmesh default"},
                                        {"JetBrains Mono", "JetBrains Mono"},
                                        {"SF Mono", "SF Mono"},
                                        {"Menlo", "Menlo"},
                                        {"Monaco", "Monaco"},
                                        {"Courier New", "Courier New"}};

}  // namespace

// Returns true if any setting on the page changed this frame. Each row is combined with |= so
// every row is still drawn after an earlier one reports a change.
bool Quillmesh::settings_appearance(const theme::Theme& t) {
    Settings& s = settings;
    bool changed = false;
    page_title(t.text, t.text_dim, "Appearance", "How Quillmesh looks.");

    section(t.text_faint, "Skin");
    changed |= skin_tiles(t, s.theme);

    const bool retro_chosen = s.theme == ThemeName::Doors98;
    ImGui::Dummy(ImVec2(0, 10));
    section(t.text_faint, "Taskbar");
    const std::string taskbar_text =
        retro_chosen ? "Always on in Doors 98. Your open projects, the tabs of the one you're in, and the clock."
                     : "Your open projects with a dot when one needs you, the tabs of the one you're in, and the "
                       "clock. Its left button opens " +
                           caps_label(keys::palette()) + ".";
    // With the retro skin the toggle shows on through a local copy. Clicks change only that copy
    // and the row returns false, so s.taskbar keeps its stored value.
    changed |= settings_row(t, "Taskbar at the bottom", taskbar_text, [&](RowControl& at) {
        if (!retro_chosen) return setting_toggle(at, t, s.taskbar, "taskbar");
        bool always = true;  // the retro skin always has its taskbar
        setting_toggle(at, t, always, "taskbar");
        return false;
    });

    // The start-screen row appears only while the retro skin is chosen.
    if (retro_chosen) {
        ImGui::Dummy(ImVec2(0, 10));
        section(t.text_faint, "Doors 98");
        changed |= settings_row(t, "Start screen",
                                "Shows \"Starting Doors 98...\" for a moment when Quillmesh opens. Click it to skip.",
                                [&](RowControl& at) { return setting_toggle(at, t, s.doors_boot, "doors_boot"); });
    }

    ImGui::Dummy(ImVec2(0, 10));
    section(t.text_faint, "Text");
    changed |= settings_row(t, "Text size", "Menus, sidebar and labels.", [&](RowControl& at) {
        // Both text sizes move in 0.5 pt steps between their setting_ranges limits.
        return step_slider(at, "##ui_size", s.ui_size, kUiSizeMin, kUiSizeMax, 0.5f, "%.1f pt");
    });
    const std::string term_size_text =
        "Also " + caps_label(keys::bigger()) + " and " + caps_label(keys::smaller()) + " while you work.";
    changed |= settings_row(t, "Terminal text size", term_size_text, [&](RowControl& at) {
        return step_slider(at, "##term_size", s.term_size, kTermSizeMin, kTermSizeMax, 0.5f, "%.1f pt");
    });

    section(t.text_faint, "Fonts");
    changed |= dropdown_row(
        t, "Interface font",
        t.retro ? "Doors 98 uses its pixel font; this is for the other skins." : "Menus, sidebar, buttons and labels.",
        "ui_font", kUiFonts, s.ui_font);
    // The description wraps before −, the size, + and the dropdown at their smallest.
    const float font_least = 2 * row_button_width("+", 26) + theme::text_extent("22", 13, gui::Family::Monospace).x +
                             6 + dropdown_least(kTermFonts) + 4 + 3 * ImGui::GetStyle().ItemSpacing.x;
    // font_least gives the row the width the buttons, the size text and the dropdown need before
    // the description has to wrap. It measures "22" as the size text at 13 pt.
    changed |=
        settings_row(t, "Terminal font", "The text inside every tab. − and + change its size.", [&](RowControl& at) {
            bool c = false;
            if (row_button(at, "+", 26, "Bigger (" + caps_label(keys::bigger()) + ")")) {
                // term_size_step moves the size one step up or down from its current value. The
                // row then reports a change even though no slider moved.
                s.term_size = term_size_step(s.term_size, +1);
                c = true;
            }
            // The size shows rounded to a whole number, so 13.5 pt shows as "14".
            const std::string size = std::to_string(int(std::lround(s.term_size)));
            const ImVec2 extent = theme::text_extent(size, 13, gui::Family::Monospace);
            // Reserves the measured text extent in the row before drawing, so the buttons after it
            // are laid out past the number.
            at.place(extent.x, extent.y);
            const ImVec2 p = ImGui::GetCursorScreenPos();
            theme::text(ImGui::GetWindowDrawList(), {p.x, p.y + extent.y * 0.5f}, theme::Align::Left, size, 13, t.text,
                        gui::Family::Monospace);
            if (row_button(at, "−", 26, "Smaller (" + caps_label(keys::smaller()) + ")")) {
                s.term_size = term_size_step(s.term_size, -1);
                c = true;
            }
            at.space(6);
            // The dropdown's own result is combined with the button clicks, so any of the three
            // controls marks the row changed.
            c |= dropdown(at, "term_font", kTermFonts, s.term_font);
            return c;
        }, font_least);
    // The sample line uses the terminal size but is capped at 16 pt. A size of 20 pt still
    // previews at 16.
    text_line("claude › fix the build  ·  0123456789  ·  { } [ ] => !=", std::min(s.term_size, 16.0f), t.text_dim,
              false, gui::Family::Monospace);
    return changed;
}

}  // namespace app
