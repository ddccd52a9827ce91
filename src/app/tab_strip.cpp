// The tab strip: one chip per tab of the active project, scrolling sideways, and the buttons that
// open a new tab at its right end.
#include <imgui.h>

#include <array>
#include <string>

#include "app/quillmesh.h"
#include "app/status_color.h"
#include "app/topbar_choice.h"
#include "app/topbar_layout.h"
#include "app/ui_text.h"
#include "bidi/bidi.h"
#include "painters/elide_middle.h"
#include "painters/painters.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"

namespace app {

namespace {

constexpr float kChipTextSize = 12.5f;
constexpr float kWheelStep = 40.0f;

struct NewTabButton {
    std::string_view label;
    TabKind kind;
    std::string_view hover;
    gui::Shortcut (*keys)();
    bool primary;
};

// Right to left, as they are laid out from the strip's right end.
constexpr std::array<NewTabButton, 3> kNewTabButtons = {{
    {"Terminal", TabKind::Shell, "A plain shell in this project", keys::new_shell, false},
    {"Codex", TabKind::Codex, "A new Codex agent (OpenAI models) in this project", keys::new_codex, false},
    {"Claude", TabKind::Claude, "A new Claude agent in this project", keys::new_claude, true},
}};

std::string_view kind_name(TabKind kind) {
    switch (kind) {
        case TabKind::Claude:
            return "Claude agent";
        case TabKind::Shell:
            return "Terminal";
        case TabKind::Codex:
            return "Codex agent (OpenAI)";
    }
    return "";
}

struct ChipInput {
    bool close = false;
    bool choose = false;
    bool rename = false;
};

std::string chip_title(const Tab& tab) { return elide_middle(bidi::display_string(tab.display_title()), 26); }
float chip_width(const std::string& title, float text_size) { return theme::text_extent(title, text_size).x + 44; }

// One chip at the cursor, drawn and sensed.
ChipInput chip(const theme::Theme& t, const Tab& tab, bool current, TabStatus status, float text_size) {
    const std::string title = chip_title(tab);
    const float width = chip_width(title, text_size);
    ImGui::PushID(std::to_string(tab.id).c_str());
    bool clicked = ImGui::InvisibleButton("chip", ImVec2(width, kTabStripHeight));
    ImGui::PopID();
    bool hovered = ImGui::IsItemHovered();
    gui::Rect r{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                ImGui::GetItemRectMax().y};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float cy = (r.y0 + r.y1) * 0.5f;

    if (current) {
        dl->AddRectFilled(theme::min_of(r), theme::max_of(r), t.surface.to_imgui(), 6, ImDrawFlags_RoundCornersTop);
        theme::segment(dl, ImVec2(r.x0 + 6, r.y1 - 1), ImVec2(r.x1 - 6, r.y1 - 1), t.attention, 2);
    } else if (hovered) {
        theme::fill_rect(dl, r, t.surface.scaled(0.6f), 6);
    }
    dl->AddCircleFilled(ImVec2(r.x0 + 12, cy), 3.5f, status_color(t, status).to_imgui());
    theme::text(dl, ImVec2(r.x0 + 22, cy), theme::Align::Left, title, text_size, current ? t.text : t.text_dim);

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const gui::Rect box = chip_close_box(r);
    const bool on_box = inside_or_on(box, mouse.x, mouse.y);
    if (current || hovered) {
        if (hovered && on_box) theme::fill_rect(dl, box, t.hover, 4);
        theme::text(dl, theme::centre_of(box), theme::Align::Centre, "×", 14, t.text_dim);
    }
    if (hovered) {
        std::string tip =
            std::string(kind_name(tab.kind)) + " · " + std::string(status_word(status)) + " · double-click to rename";
        ImGui::SetTooltip("%s", tip.c_str());
    }

    ChipInput in;
    if (clicked) (on_box ? in.close : in.choose) = true;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Middle)) in.close = true;
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) in.rename = true;
    return in;
}

// Scrolls the strip to the last item when it is another chip than last time and out of view, so
// a tab chosen by a shortcut shows while the wheel still scrolls freely. A strip that got narrower
// (a smaller window) looks again.
void keep_in_view(std::uint64_t id) {
    ImGuiStorage* seen = ImGui::GetStateStorage();
    ImGuiID key = ImGui::GetID("current-chip"), width_key = ImGui::GetID("strip-width");
    float left = ImGui::GetWindowPos().x, right = left + ImGui::GetWindowWidth();
    if (seen->GetInt(key, -1) == int(id) && seen->GetFloat(width_key, -1) == right - left) return;
    seen->SetInt(key, int(id));
    seen->SetFloat(width_key, right - left);
    if (ImGui::GetItemRectMin().x < left || ImGui::GetItemRectMax().x > right) ImGui::SetScrollHereX(0.5f);
}

// Chips scrolled out of view leave a mark in the room kept at the edge they went past.
void scrolled_out_hints(const theme::Theme& t, const StripParts& parts, float scroll, float most) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = (parts.chips.y0 + parts.chips.y1) * 0.5f;
    if (parts.before && scroll > 0.5f)
        theme::text(dl, {(parts.before->x0 + parts.before->x1) * 0.5f, cy}, theme::Align::Centre, "\u2039", 16,
                    t.text_dim);
    if (parts.after && scroll < most - 0.5f)
        theme::text(dl, {(parts.after->x0 + parts.after->x1) * 0.5f, cy}, theme::Align::Centre, "\u203a", 16,
                    t.text_dim);
}

}  // namespace

void Quillmesh::tab_strip(const gui::Rect& row, TopbarChoice& choice, Actions& actions) {
    const theme::Theme& t = theme();
    Project& project = projects[active];
    const float gap = ImGui::GetStyle().ItemSpacing.x;

    float x = row.x1, buttons_width = 0;
    for (const NewTabButton& b : kNewTabButtons) {
        float w = toolbar_button_width(b.label);
        x -= w;
        buttons_width += w + gap;
        ImGui::SetCursorScreenPos(ImVec2(x, row.y0 + 1));
        if (toolbar_button(t, b.label, b.primary)) choice.new_tab = b.kind;
        if (ImGui::IsItemHovered()) {
            std::string tip = std::string(b.hover) + " (" + gui::shortcut_label(b.keys()) + ")";
            ImGui::SetTooltip("%s", tip.c_str());
        }
        x -= gap;
    }

    float width = tab_strip_width(row.width(), buttons_width);
    if (width < 1) return;
    const float text_size = ui_text(settings.ui_size, kChipTextSize);
    float chips_width = 0;
    for (std::size_t i = 0; i < project.tabs.size(); ++i)
        chips_width += chip_width(chip_title(project.tabs[i]), text_size) + (i > 0 ? gap : 0);
    const StripParts parts = tab_strip_parts({row.x0, row.y0, row.x0 + width, row.y0 + kTabStripHeight}, chips_width);
    ImGui::SetCursorScreenPos(ImVec2(parts.chips.x0, parts.chips.y0));
    ImGui::BeginChild(
        "tabs", ImVec2(parts.chips.width(), kTabStripHeight), false,
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    const std::uint64_t now = now_ms();
    for (std::size_t i = 0; i < project.tabs.size(); ++i) {
        const Tab& tab = project.tabs[i];
        if (i > 0) ImGui::SameLine(0, gap);
        bool current = i == project.active_tab && !project.grid;
        ChipInput in = chip(t, tab, current, tab.status(now), text_size);
        if (current) keep_in_view(tab.id);
        if (in.choose) choice.tab = i;
        if (in.close) actions.push_back(Action::CloseTab{tab.id});
        if (in.rename) project.tabs[i].rename = tab.display_title();
    }
    if (ImGui::IsWindowHovered()) {
        const ImGuiIO& io = ImGui::GetIO();
        float wheel = io.MouseWheelH != 0 ? io.MouseWheelH : io.MouseWheel;
        if (wheel != 0) ImGui::SetScrollX(ImGui::GetScrollX() - wheel * kWheelStep);
    }
    const float scroll = ImGui::GetScrollX(), most = ImGui::GetScrollMaxX();
    ImGui::EndChild();
    scrolled_out_hints(t, parts, scroll, most);
}

}  // namespace app
