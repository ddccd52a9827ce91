// The tab strip: one chip per tab of the active project, scrolling sideways, and the buttons that
// open a new tab at its right end.
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "app/status_color.h"
#include "app/topbar_choice.h"
#include "app/topbar_layout.h"
#include "app/ui_text.h"
#include "bidi/bidi.h"
#include "doors/colors.h"
#include "doors/primitives.h"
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

float chip_width(const std::string& title, float text_size) { return theme::text_extent(title, text_size).x + 44; }

// The title as its chip shows it: 26 characters at most, and fewer when the chip would be wider than
// `most` (large text in a narrow strip), so that a chip always shows whole, its × included.
std::string chip_title(const Tab& tab, float text_size, float most) {
    const std::string shown = bidi::display_string(tab.display_title());
    std::string title = elide_middle(shown, 26);
    for (std::size_t n = 25; n > 1 && chip_width(title, text_size) > most; --n) title = elide_middle(shown, n);
    return title;
}

// One chip at the cursor, drawn and sensed.
ChipInput chip(const theme::Theme& t, const Tab& tab, bool current, TabStatus status, float text_size, float most) {
    const std::string title = chip_title(tab, text_size, most);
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

// A "‹" or "›" hint: a small frameless button in its room, there while chips are out of view on
// its side. It is sensed before the chips are laid out, so that its click scrolls them in the
// same frame, and drawn after, once the frame's scroll is known.
struct Hint {
    bool clicked = false, hovered = false, held = false;
};

Hint hint_button(const char* id, const gui::Rect& room) {
    ImGui::SetCursorScreenPos(ImVec2(room.x0, room.y0));
    Hint h;
    h.clicked = ImGui::InvisibleButton(id, ImVec2(room.width(), room.height()));
    h.hovered = ImGui::IsItemHovered();
    h.held = ImGui::IsItemActive();
    return h;
}

// The hint's mark, lit as the theme's small buttons are while the pointer is on it.
void hint_mark(const theme::Theme& t, const gui::Rect& room, std::string_view glyph, const Hint& h) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const gui::Rect lit{room.x0, room.y0 + 4, room.x1, room.y1 - 4};
    gui::Color ink = t.text_dim;
    if (h.hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (t.retro) {
            theme::fill_rect(dl, lit, doors::kFace);
            doors::bevel(dl, lit, !h.held);
            ink = doors::kBlack;
        } else {
            theme::fill_rect(dl, lit, t.hover, 4);
            ink = t.text;
        }
    }
    theme::text(dl, theme::centre_of(room), theme::Align::Centre, glyph, 16, ink);
}

}  // namespace

float new_tab_buttons_width(float gap) {
    float width = 0;
    for (const NewTabButton& b : kNewTabButtons) width += toolbar_button_width(b.label) + gap;
    return width;
}

void Quillmesh::tab_strip(const gui::Rect& row, TopbarChoice& choice, Actions& actions) {
    const theme::Theme& t = theme();
    Project& project = projects[active];
    const float gap = ImGui::GetStyle().ItemSpacing.x;

    float x = row.x1;
    for (const NewTabButton& b : kNewTabButtons) {
        x -= toolbar_button_width(b.label);
        ImGui::SetCursorScreenPos(ImVec2(x, row.y0 + 1));
        if (toolbar_button(t, b.label, b.primary)) choice.new_tab = b.kind;
        if (ImGui::IsItemHovered()) {
            std::string tip = std::string(b.hover) + " (" + gui::shortcut_label(b.keys()) + ")";
            ImGui::SetTooltip("%s", tip.c_str());
        }
        x -= gap;
    }

    float width = tab_strip_width(row.width(), new_tab_buttons_width(gap));
    if (width < 1) return;
    const float text_size = ui_text(settings.ui_size, kChipTextSize);

    const gui::Rect strip{row.x0, row.y0, row.x0 + width, row.y0 + kTabStripHeight};
    // No chip is wider than the view the chips have between the two hints (whole pixels), so that
    // a chip shows whole with or without them.
    const float most = std::floor(tab_strip_parts(strip, std::numeric_limits<float>::infinity()).chips.width());

    // The chips' places along their row, known before they are laid out: the scroll is settled
    // for this frame's chips before the strip begins, and the toolkit gets it with the row's
    // width, so that the chips, the hints and the scroll's range all agree within the frame
    // (its own scroll requests take effect a frame late, against the last frame's width).
    std::vector<ChipSpan> spans;
    spans.reserve(project.tabs.size());
    float chips_width = 0;
    for (std::size_t i = 0; i < project.tabs.size(); ++i) {
        if (i > 0) chips_width += gap;
        const float w = chip_width(chip_title(project.tabs[i], text_size, most), text_size);
        spans.push_back({chips_width, chips_width + w});
        chips_width += w;
    }
    const StripParts parts = tab_strip_parts(strip, chips_width);
    // The toolkit sizes the view in whole pixels.
    const float view = std::floor(parts.chips.width()), content = std::ceil(chips_width);
    const bool has_current = project.active_tab < project.tabs.size() && !project.grid;

    // The current chip is brought whole into view when it, or what it is seen through, changed
    // since the last frame; otherwise the scroll stays where the wheel or the hints left it.
    StripMemory& kept = strip_memory_;
    StripWatch watch{std::nullopt, view, 0, content};
    if (has_current) {
        watch.current = project.tabs[project.active_tab].id;
        watch.chip = spans[project.active_tab].x1 - spans[project.active_tab].x0;
    }
    float scroll = clamp_strip_scroll(kept.scroll, view, content);
    if (has_current && kept.watch != watch) scroll = scroll_to_show(spans[project.active_tab], scroll, view, content);

    // The wheel anywhere on the strip, its hints' rooms included, and not through a window above it.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
        ImGui::IsMouseHoveringRect(theme::min_of(strip), theme::max_of(strip))) {
        const ImGuiIO& io = ImGui::GetIO();
        float wheel = io.MouseWheelH != 0 ? io.MouseWheelH : io.MouseWheel;
        if (wheel != 0) scroll = clamp_strip_scroll(scroll - wheel * kWheelStep, view, content);
    }
    Hint before, after;
    if (parts.before && chips_before(scroll)) {
        before = hint_button("strip-before", *parts.before);
        if (before.clicked) scroll = hint_scroll(spans, scroll, view, content, -1);
    }
    if (parts.after && chips_after(scroll, view, content)) {
        after = hint_button("strip-after", *parts.after);
        if (after.clicked) scroll = hint_scroll(spans, scroll, view, content, +1);
    }
    kept = {scroll, watch};

    ImGui::SetCursorScreenPos(ImVec2(parts.chips.x0, parts.chips.y0));
    ImGui::SetNextWindowContentSize(ImVec2(content, 0));
    ImGui::SetNextWindowScroll(ImVec2(scroll, -1));
    ImGui::BeginChild(
        "tabs", ImVec2(parts.chips.width(), kTabStripHeight), false,
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    const std::uint64_t now = now_ms();
    for (std::size_t i = 0; i < project.tabs.size(); ++i) {
        const Tab& tab = project.tabs[i];
        if (i > 0) ImGui::SameLine(0, gap);
        bool current = has_current && i == project.active_tab;
        ChipInput in = chip(t, tab, current, tab.status(now), text_size, most);
        if (in.choose) choice.tab = i;
        if (in.close) actions.push_back(Action::CloseTab{tab.id});
        if (in.rename) project.tabs[i].rename = tab.display_title();
    }
    ImGui::EndChild();

    // The hints show with this frame's scroll: a click or a notch that reached an end takes its
    // hint away at once.
    if (parts.before && chips_before(scroll)) hint_mark(t, *parts.before, "\u2039", before);
    if (parts.after && chips_after(scroll, view, content)) hint_mark(t, *parts.after, "\u203a", after);

    // A chip chosen by a click becomes current after the strip was drawn: the next frame brings
    // it whole into view, and nothing else may be coming to draw one.
    if (choice.tab && *choice.tab != project.active_tab && repaint_) repaint_->request();
}

}  // namespace app
