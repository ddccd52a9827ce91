// The retro start menu: what it offers, drawn over the taskbar's left end, and what it does.
#include "app/start_menu.h"

#include <imgui.h>

#include <GLFW/glfw3.h>

#include <optional>

#include "app/panel_layout.h"
#include "app/quillmesh.h"
#include "app/taskbar_layout.h"
#include "app/taskbar_widgets.h"
#include "doors/colors.h"
#include "doors/primitives.h"
#include "gui/fonts.h"
#include "theme/paint.h"

namespace app {

namespace {

// kHeight holds the entries exactly: 8 rows of 30 and 2 separators of 8 make 256, plus a 3-pixel
// inset at the top and the bottom.
constexpr float kWidth = 230, kHeight = 262, kRow = 30, kSeparator = 8, kTextSize = 14;

// "Doors 98" along the band, reading upwards: laid out flat, then turned a quarter left about its
// top-left corner.
void band_title(ImDrawList* dl, ImVec2 origin) {
    ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, 17);
    if (!font) return;
    dl->PushClipRectFullScreen();  // laid out flat it would fall outside the menu and be dropped
    // Only vertices added from here on belong to the title, so only those are turned.
    const int first = dl->VtxBuffer.Size;
    dl->AddText(font, 17, origin, doors::kWhite.to_imgui(), "Doors 98");
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImVec2& p = dl->VtxBuffer[i].pos;
        // The turn maps (x, y) to (ox + (y − oy), oy − (x − ox)): a point 50 px along the line
        // ends 50 px above the origin, so the text reads upwards from near the menu's bottom.
        p = ImVec2(origin.x + (p.y - origin.y), origin.y - (p.x - origin.x));
    }
    dl->PopClipRect();
}

}  // namespace

StartMenuLayout start_menu_layout(const gui::Rect& content) {
    StartMenuLayout l;
    const float top = content.y1 - kTaskbarHeight - kHeight + 1;
    l.menu = {content.x0 + 3, top, content.x0 + 3 + kWidth, top + kHeight};
    // The band is 22 px wide inside the 3-pixel inset and spans the full height less the insets;
    // rows start 1 px to the right of it.
    l.band = {l.menu.x0 + 3, l.menu.y0 + 3, l.menu.x0 + 25, l.menu.y1 - 3};
    float y = l.menu.y0 + 3;
    // Rows stack down from the top inset, 30 px for an entry and 8 for a separator, one rectangle
    // per entry so that rows[i] matches kStartEntries[i].
    for (std::size_t i = 0; i < kStartEntries.size(); ++i) {
        const float h = kStartEntries[i].separator() ? kSeparator : kRow;
        l.rows[i] = {l.menu.x0 + 26, y, l.menu.x1 - 3, y + h};
        y += h;
    }
    return l;
}

bool press_closes_start_menu(const gui::Rect& content, const gui::Rect& menu, float x, float y) {
    if (menu.contains(x, y)) return false;
    // The start corner is the taskbar's height at the bottom, over its leftmost kStartRightRoom
    // pixels.
    const bool start_corner = y >= content.y1 - kTaskbarHeight && x < content.x0 + kStartRightRoom;
    return !start_corner;
}

void Quillmesh::start_menu(gui::FrameInput& input) {
    // Outside the retro theme nothing is drawn or handled, even while start_menu_open stays set.
    if (!theme().retro || !start_menu_open) return;
    const StartMenuLayout l = start_menu_layout(content_);
    const gui::Rect& m = l.menu;

    begin_floating("doors-menu", m);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::fill_rect(dl, m, doors::kFace);
    doors::bevel(dl, m, true);
    dl->AddRectFilledMultiColor(theme::min_of(l.band), theme::max_of(l.band), doors::kBlue.to_imgui(),
                                doors::kBlue.to_imgui(), doors::kNavy.to_imgui(), doors::kNavy.to_imgui());
    band_title(dl, ImVec2(m.x0 + 6, m.y1 - 9));

    std::optional<StartChoice> chosen;
    for (std::size_t i = 0; i < kStartEntries.size(); ++i) {
        const StartEntry& e = kStartEntries[i];
        const gui::Rect& row = l.rows[i];
        const float mid = (row.y0 + row.y1) * 0.5f;
        if (e.separator()) {
            theme::crisp_segment(dl, ImVec2(m.x0 + 29, mid - 0.5f), ImVec2(m.x1 - 5, mid - 0.5f), doors::kShade);
            theme::crisp_segment(dl, ImVec2(m.x0 + 29, mid + 0.5f), ImVec2(m.x1 - 5, mid + 0.5f), doors::kWhite);
            continue;
        }
        // Each entry is sensed under an id built from its index; separators are skipped above and
        // are never sensed.
        Sensed s = sense("doors-item" + std::to_string(i), row);
        if (s.hovered) theme::fill_rect(dl, row, doors::kNavy);
        const gui::Color ink = s.hovered ? doors::kWhite : doors::kBlack;
        theme::text(dl, ImVec2(row.x0 + 18, mid), theme::Align::Centre, e.glyph, kTextSize, ink);
        theme::text(dl, ImVec2(row.x0 + 36, mid), theme::Align::Left, e.label, kTextSize, ink);
        if (s.clicked) chosen = e.choice;
    }
    end_floating();

    // Any press this frame outside both the menu and the start corner closes it; presses inside
    // are left to the rows.
    for (const gui::Event& e : input.events)
        if (e.kind == gui::EventKind::PointerButton && e.pressed && press_closes_start_menu(content_, m, e.x, e.y))
            start_menu_open = false;
    if (input.key_pressed(GLFW_KEY_ESCAPE, {})) start_menu_open = false;
    if (!chosen) return;
    // The menu closes before the choice runs, so every choice also dismisses it.
    start_menu_open = false;
    switch (*chosen) {
        case StartChoice::NewClaude:
            new_tab(TabKind::Claude);
            break;
        case StartChoice::NewCodex:
            new_tab(TabKind::Codex);
            break;
        case StartChoice::NewShell:
            new_tab(TabKind::Shell);
            break;
        case StartChoice::FindFile:
            // The explorer is shown and saved only when it was hidden; its search gets focus
            // either way.
            if (!show_explorer) {
                show_explorer = true;
                save();
            }
            explorer.focus_search = true;
            break;
        case StartChoice::SeeChanges:
            open_changes(active);
            break;
        case StartChoice::Settings:
            settings_open = true;
            break;
        case StartChoice::NormalLook:
            settings.theme = theme::ThemeName::Dark;
            save();
            break;
        case StartChoice::ShutDown:
            // With no window there is nothing to close, and the choice only closes the menu.
            if (window_) window_->close();
            break;
    }
}

}  // namespace app
