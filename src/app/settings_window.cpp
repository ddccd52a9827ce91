// The settings window: a modal over the window with the page list on the left, the chosen page
// on the right, a header with ✕ and a footer with Done. A page's change is saved in its frame.
#include <imgui.h>

#include <cstdlib>
#include <string>

#include "app/quillmesh.h"
#include "app/settings_layout.h"
#include "app/settings_shortcuts.h"
#include "app/settings_widgets.h"
#include "gui/modal.h"
#include "painters/painters.h"
#include "platform/wording.h"
#include "theme/paint.h"
#include "update/version.h"

namespace app {

namespace {

using theme::Align;

// A clickable rectangle of the window's own layout.
bool sense(const char* id, const gui::Rect& r) {
    // The cursor is moved first because InvisibleButton takes the item at the cursor, so the
    // button covers exactly `r` and a following IsItemHovered refers to it.
    ImGui::SetCursorScreenPos(theme::min_of(r));
    return ImGui::InvisibleButton(id, ImVec2(r.width(), r.height()));
}

// Sets `current` to the row clicked this frame before testing `selected`, so a click shows its
// highlight in the same frame rather than the next.
void page_list(const theme::Theme& t, const SettingsLayout& l, SettingsPage& current) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    theme::fill_rect(dl, l.list_backdrop, t.panel, 10);
    // Fallback glyphs by page index, drawn only when draw_settings_icon has no picture for the
    // page; they are indexed by `i`, so they must follow kSettingsPages' order.
    static constexpr const char* kGlyphs[] = {"◐", "✳", "♪", "", "⌘", "☁", "⇩"};
    for (std::size_t i = 0; i < kSettingsPages.size(); ++i) {
        const SettingsPage page = kSettingsPages[i];
        const gui::Rect r = l.row(i);
        // Each row's button gets its own ID from its index, for example "settings-row3", so the
        // rows never share ImGui state.
        const std::string id = "settings-row" + std::to_string(i);
        if (sense(id.c_str(), r)) current = page;
        const bool selected = page == current;
        if (selected)
            theme::fill_rect(dl, r, t.hover, 7);
        else if (ImGui::IsItemHovered())
            theme::fill_rect(dl, r, t.hover.scaled(0.5f), 7);
        const gui::Color ink = selected ? t.text : t.text_dim;
        const float mid = (r.y0 + r.y1) * 0.5f;
        const ImVec2 icon(r.x0 + 20, mid);
        // The call page is drawn as a rotary phone in a 16 × 16 box around the icon centre, in
        // place of a settings icon or glyph.
        if (page == SettingsPage::VoiceCall)
            draw_phone(dl, Phone::Rotary, {icon.x - 8, icon.y - 8, icon.x + 8, icon.y + 8}, ink);
        else if (!draw_settings_icon(dl, page, ink, icon))
            theme::text(dl, icon, Align::Centre, kGlyphs[i], 15, ink);
        theme::text(dl, {r.x0 + 40, mid}, Align::Left, settings_page_name(page), 14.5f, ink);
    }
    const std::string version = "  Quillmesh " + std::string(update::kRunningVersion);
    const float h = theme::text_extent(version, 11.5f).y;
    // The version line sits with its centre 6 points plus half its height above the list's bottom,
    // so its bottom edge lies 6 points above it.
    theme::text(dl, {l.list.x0, l.list.y1 - 6 - h * 0.5f}, Align::Left, version, 11.5f, t.text_faint);
}

// Only ever sets `close`, never clears it, so the caller starts it false and the footer can set it
// too.
void header(const theme::Theme& t, const SettingsLayout& l, bool& close) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float mid = (l.header.y0 + l.header.y1) * 0.5f;
    draw_gear(dl, t.text, {l.window.x0 + 30, mid}, 9);
    theme::text(dl, {l.window.x0 + 50, mid}, Align::Left, "Settings", 20, t.text);
    if (sense("settings-x", l.close)) close = true;
    // Read right after sense, while the ✕ button is still the last item.
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) theme::fill_rect(dl, l.close, t.hover, 6);
    theme::text(dl, theme::centre_of(l.close), Align::Centre, "✕", 15, hovered ? t.text : t.text_dim);
}

void footer(const theme::Theme& t, const SettingsLayout& l, bool& close) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A one-point rule along the footer's top edge divides it from the page.
    theme::fill_rect(dl, {l.footer.x0, l.footer.y0, l.footer.x1, l.footer.y0 + 1}, t.border);
    const std::string note =
        "Your settings are saved automatically on this " + std::string(platform::kMachineWord) + ".";
    theme::text(dl, {l.window.x0 + 24, l.footer.y1 - 30}, Align::Left, note, 12.5f, t.text_faint);
    if (sense("settings-done", l.done)) close = true;
    theme::fill_rect(dl, l.done, t.attention, 8);
    theme::text(dl, theme::centre_of(l.done), Align::Centre, "Done", 14, gui::Color::hex(0x1a1202));
}

}  // namespace

// Returns at once while closed. Each frame it rebuilds the layout from content_, draws header,
// page list, page and footer inside the modal, then handles closing, saving and the switch
// animation.
void Quillmesh::settings_window() {
    if (!settings_open) return;
    const theme::Theme& t = theme();
    const SettingsLayout l = settings_layout(content_);
    gui::ModalOptions options;
    options.width = l.window.width();
    options.height = l.window.height();
    // The backdrop is darker on dark themes: alpha 140 against 70 on light ones.
    options.backdrop = gui::Color::premultiplied(0, 0, 0, t.light ? 70 : 140);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, t.surface.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Border, t.border_strong.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool open = true, close = false, changed = false;
    // Both branches pop the same 3 vars and 2 colours; popping right after begin_modal lets them
    // style the modal window only, not the page's child window.
    if (gui::begin_modal(kSettingsModal, open, options)) {
        ImGui::PopStyleVar(3);
        ImGui::PopStyleColor(2);
        header(t, l, close);
        page_list(t, l, settings_page);
        changed = settings_page_area(l.page);
        footer(t, l, close);
        gui::end_modal();
    } else {
        ImGui::PopStyleVar(3);
        ImGui::PopStyleColor(2);
    }
    // `open` is cleared by the modal itself, `close` by ✕ or Done; either way the call page's key
    // message is forgotten.
    if (!open || close) {
        settings_open = false;
        voice_key_message.reset();
    }
    // Saving comes after the close check, so a change made in the closing frame is still saved.
    if (changed) save();
    // take_widget_animation is called first, so the flag is consumed even when there is no
    // repaint_; a still-sliding switch asks for another frame 16 ms later.
    if (take_widget_animation() && repaint_) repaint_->animate_after(16);
}

bool Quillmesh::settings_page_area(const gui::Rect& area) {
    const theme::Theme& t = theme();
    ImGui::SetCursorScreenPos(theme::min_of(area));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, gui::Color::transparent().to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(28, 10));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    // The child's ID carries the page's position, so each page keeps its own scroll position.
    const std::string id = "settings-page" + std::to_string(settings_page_position(settings_page));
    bool changed = false;
    // Cleared before drawing so the list holds only this frame's controls of the current page.
    clear_placed_controls();
    if (ImGui::BeginChild(id.c_str(), ImVec2(area.width(), area.height()), false,
                          ImGuiWindowFlags_AlwaysUseWindowPadding)) {
        // In screenshot mode with QUILLMESH_SETTINGS_TOP set, the page is pinned to its top every
        // frame.
        if (screenshot_mode() && std::getenv("QUILLMESH_SETTINGS_TOP")) ImGui::SetScrollY(0);
        switch (settings_page) {
            case SettingsPage::Appearance:
                changed = settings_appearance(t);
                break;
            case SettingsPage::Notifications:
                changed = settings_notifications(t);
                break;
            case SettingsPage::Shortcuts:
                changed = settings_shortcuts(t);
                break;
            case SettingsPage::VoiceCall:
                changed = settings_call(t);
                break;
            case SettingsPage::Agents:
                changed = settings_agents(t);
                break;
            case SettingsPage::Sync:
                changed = settings_sync(t);
                break;
            case SettingsPage::Updates:
                changed = settings_updates(t);
                break;
        }
        ImGui::Dummy(ImVec2(0, 14));  // with the padding, 24 points under the page
    }
    // EndChild is called whether or not BeginChild returned true, as ImGui needs for child
    // windows.
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    return changed;
}

}  // namespace app
