// A pane's header: status dot, buttons from the right, and the title with its badge, or the
// rename field while a rename is open.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <GLFW/glfw3.h>

#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "app/status_color.h"
#include "app/tab_focus.h"
#include "bidi/bidi.h"
#include "doors/colors.h"
#include "doors/primitives.h"
#include "gui/focus.h"
#include "gui/repaint.h"
#include "painters/elide_middle.h"
#include "painters/painters.h"
#include "painters/pen.h"
#include "term/terminal.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::Align;

constexpr float kSlotW = 24, kSlotH = 22, kSlotStep = 26, kRightMargin = 6;
constexpr gui::Color kRetroTitleDim = gui::Color::hex(0xe8e8e8);
constexpr gui::Color kRetroBadge = gui::Color::hex(0xe8b54a);

// The big-pane and fork buttons as line art: the fonts' arrows and fork are a few pixels tall at
// the header's size.
bool draw_line_glyph(ImDrawList* dl, std::string_view glyph, const gui::Rect& r, gui::Color ink) {
    Pen p(dl, r, ink);
    if (glyph == "⤢") {  // arrows out to two corners
        p.lines({{14, 4}, {20, 4}, {20, 10}});
        p.lines({{4, 14}, {4, 20}, {10, 20}});
        p.lines({{20, 4}, {13.5f, 10.5f}});
        p.lines({{4, 20}, {10.5f, 13.5f}});
    } else if (glyph == "⤡") {  // arrows in from two corners
        p.lines({{13.5f, 4.5f}, {13.5f, 10.5f}, {19.5f, 10.5f}});
        p.lines({{4.5f, 13.5f}, {10.5f, 13.5f}, {10.5f, 19.5f}});
        p.lines({{20, 4}, {13.5f, 10.5f}});
        p.lines({{4, 20}, {10.5f, 13.5f}});
    } else if (glyph == "⑂") {  // one conversation becoming two
        p.circle(6, 5, 2.3f);
        p.circle(18, 5, 2.3f);
        p.circle(12, 19, 2.3f);
        p.lines({{6, 7.3f}, {6, 9.5f}, {12, 13}, {18, 9.5f}, {18, 7.3f}});
        p.lines({{12, 13}, {12, 16.7f}});
    } else {
        return false;
    }
    return true;
}

void draw_button_face(ImDrawList* dl, const HeaderButton& b, const gui::Rect& slot, bool hovered, bool held,
                      const theme::Theme& t) {
    gui::Color ink;
    if (t.retro) {
        theme::fill_rect(dl, slot, doors::kFace);
        doors::bevel(dl, slot.shrunk(2), !(held || b.selected));
        bool kept = b.colour && (*b.colour == t.text_faint || *b.colour == t.green);
        ink = kept ? *b.colour : doors::kBlack;
    } else {
        if (b.selected)
            theme::fill_rect(dl, slot, t.hover, 5);
        else if (hovered)
            theme::fill_rect(dl, slot, t.hover.scaled(0.7f), 5);
        ink = b.colour ? *b.colour : (b.selected || hovered) ? t.text : t.text_dim;
    }
    ImVec2 c = theme::centre_of(slot);
    auto square = [&](float side) { return gui::Rect{c.x - side / 2, c.y - side / 2, c.x + side / 2, c.y + side / 2}; };
    float icon = t.retro ? 12 : 14;
    if (b.glyph == "≡")
        line_icon(dl, "message-square", square(icon), ink);
    else if (b.glyph == "▣")
        line_icon(dl, "square-terminal", square(icon), ink);
    else if (b.glyph == "📞")
        draw_phone(dl, Phone::Rotary, square(16), ink);
    else if (!draw_line_glyph(dl, b.glyph, square(icon), ink))
        theme::text(dl, c, Align::Centre, b.glyph, t.retro ? 12 : 13, ink);
}

// The program in the terminal's foreground, else what the tab runs.
std::string program_name(Tab& tab) {
    if (tab.terminal)
        if (auto name = tab.terminal->foreground()) {
            std::string_view n = *name;
            while (!n.empty() && n.front() == '-') n.remove_prefix(1);
            if (!n.empty()) return std::string(n);
        }
    switch (tab.kind) {
        case TabKind::Shell:
            return "shell";
        case TabKind::Codex:
            return "codex";
        case TabKind::Claude:
            break;
    }
    return "claude";
}

// A rounded label after the title: "Your move" or the worker's role.
void badge(ImDrawList* dl, float x, float top, std::string_view text, float size, float pad, gui::Color fill,
           gui::Color ink, bool square) {
    float w = theme::text_extent(text, size).x + 2 * pad;
    theme::fill_rect(dl, {x, top + 6, x + w, top + 24}, fill, square ? 0 : 9);
    theme::text(dl, {x + pad, top + 15}, Align::Left, text, size, ink);
}

}  // namespace

void Quillmesh::pane_header(PaneContext& c, gui::FrameInput& input) {
    const theme::Theme& t = c.theme;
    const gui::Rect& in = c.inner;
    float top = c.top();
    if (t.retro) {
        theme::fill_rect(c.dl, {in.x0, top, in.x1, top + 30}, t.panel);
        doors::gradient(c.dl, {in.x0, top + 1, in.x1, top + 29}, c.active_look ? doors::kNavy : doors::kShade,
                        c.active_look ? doors::kBlue : gui::Color::hex(0xb5b5b5));
    } else {
        c.dl->AddRectFilled({in.x0 + 1, top + 1}, {in.x1 - 1, top + 29}, t.surface.to_imgui(), 7,
                            ImDrawFlags_RoundCornersTop);
        theme::fill_rect(c.dl, {in.x0, top + 30, in.x1, top + 31}, t.border);
    }

    ImVec2 dot{in.x0 + 14, top + 15};
    c.dl->AddCircleFilled(dot, 4, status_color(t, c.status).to_imgui(), 16);
    if (auto ring = status_ring(c.status == TabStatus::Working, c.status == TabStatus::YourMove, ImGui::GetTime(), t)) {
        c.dl->AddCircle(dot, ring->radius, ring->color.to_imgui(), 24, ring->width);
        if (repaint_) repaint_->animate_after(kStatusFrameMs);
    }

    HeaderState state{.multi_pane = c.multi_pane,
                      .maximized = maximized == c.tab.id,
                      .claude = c.tab.kind == TabKind::Claude,
                      .chat_view = c.chat_steps.has_value(),
                      .rtl = c.tab.rtl,
                      .compose = c.tab.compose,
                      .call = c.call_side};
    float x = in.x1 - kRightMargin;
    // A narrow pane keeps the buttons that come first and room for the start of the title.
    constexpr float kTitleRoom = 26 + 40;
    for (const HeaderButton& b : header_buttons(state, t)) {
        if (x - kSlotW < in.x0 + kTitleRoom) break;
        gui::Rect slot{x - kSlotW, top + 4, x, top + 4 + kSlotH};
        x -= kSlotStep;
        ImGui::SetCursorScreenPos(theme::min_of(slot));
        bool clicked = ImGui::InvisibleButton(gui::widget_id("hb" + b.glyph, c.tab.id).c_str(), {kSlotW, kSlotH});
        bool hovered = ImGui::IsItemHovered();
        draw_button_face(c.dl, b, slot, hovered, ImGui::IsItemActive(), t);
        if (hovered) ImGui::SetTooltip("%s", b.hover.c_str());
        if (!clicked) continue;
        std::uint64_t id = c.tab.id;
        switch (b.act) {
            case HeaderAct::CloseTab:
                c.actions.push_back(Action::CloseTab{id});
                break;
            case HeaderAct::ToggleBig:
                c.actions.push_back(Action::ToggleBig{id});
                break;
            case HeaderAct::Fork:
                c.actions.push_back(Action::Fork{id});
                break;
            case HeaderAct::Restart:
                c.actions.push_back(Action::Restart{id});
                break;
            case HeaderAct::ToggleChatView:
                c.actions.push_back(Action::ToggleChatView{id});
                break;
            case HeaderAct::FlipRtl:
                c.tab.rtl = !c.tab.rtl;
                c.actions.push_back(Action::Toast{c.tab.rtl
                                                      ? "Hebrew right-to-left is on in this pane: Hebrew lines now "
                                                        "read from the right."
                                                      : "Hebrew right-to-left is off in this pane."});
                break;
            case HeaderAct::FlipCompose:
                c.tab.compose = !c.tab.compose;
                if (c.tab.compose) c.actions.push_back(Action::FocusCompose{id});
                break;
            case HeaderAct::StartCall:
                if (!b.selected) c.actions.push_back(Action::StartCall{id});
                break;
        }
    }
    pane_title(c, input, x);  // 2 px left of the last slot taken
}

void Quillmesh::pane_title(PaneContext& c, gui::FrameInput& input, float x) {
    const theme::Theme& t = c.theme;
    Tab& tab = c.tab;
    float left = c.inner.x0, top = c.top();
    float free = x - left - 30;

    if (tab.rename) {
        ImGui::SetCursorScreenPos({left + 24, top + 4});
        constexpr float kFontSize = 12.5f;
        ImGui::PushFont(gui::Fonts::of_current().get(gui::Family::Proportional, kFontSize));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {6, (22 - kFontSize) / 2});
        ImGui::SetNextItemWidth(std::max(1.0f, std::min(free, 260.0f)));
        // The whole title selected at every rename, not only the first: ImGui keeps a field's caret
        // from its last edit.
        bool enter = ImGui::InputText(("##" + gui::widget_id("rename", tab.id)).c_str(), &*tab.rename,
                                      ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        ImGui::PopStyleVar();
        ImGui::PopFont();
        const bool active = ImGui::IsItemActive();
        if ((active || ImGui::IsItemDeactivated()) && input.key_pressed(GLFW_KEY_ESCAPE, {})) {
            end_rename(tab, RenameEnd::Drop);
        } else if (enter) {
            end_rename(tab, RenameEnd::Commit);
        } else if (active) {
            tab.rename_had_keys = true;
        } else if (tab.rename_had_keys) {
            // A click away: the keys stay where they went, and the name typed so far is kept, as a
            // file name field does. The keys sent to a tab or another project end it before this.
            end_rename(tab, RenameEnd::Leave);
        } else {
            // A rename just opened takes the keys in the next frame, which must come before the
            // next key does, or that key reaches the terminal.
            ImGui::SetKeyboardFocusHere(-1);
            if (repaint_) repaint_->request();
        }
        return;
    }

    // Cut in the middle: tabs are often told apart by their end ("Claude 1", "Claude 2").
    std::string title = elide_middle(bidi::display_string(tab.display_title()), title_chars(free));
    float size = settings.ui_size;
    gui::Color ink = !t.retro ? t.text : c.active_look ? doors::kWhite : kRetroTitleDim;
    // However few characters are left, the title stops short of the buttons.
    c.dl->PushClipRect({left, top}, {std::max(left, x), top + 30}, true);
    theme::text(c.dl, {left + 26, top + 15}, Align::Left, title, size, ink);
    c.dl->PopClipRect();
    float title_right = std::min(left + 26 + theme::text_extent(title, size).x, std::max(left + 26, x));

    switch (title_extra(x - title_right, c.status == TabStatus::YourMove, tab.role.has_value())) {
        case TitleExtra::YourMove:
            badge(c.dl, title_right + 8, top, "Your move", 11, 7, t.retro ? kRetroBadge : t.attention.scaled(0.18f),
                  t.retro ? doors::kBlack : t.attention, t.retro);
            break;
        case TitleExtra::Role:
            badge(c.dl, title_right + 8, top, *tab.role, 10.5f, 6, t.attention.scaled(0.15f), t.attention, false);
            break;
        case TitleExtra::ProgramName:
            theme::text(c.dl, {title_right + 8, top + 15}, Align::Left, program_name(tab), 11,
                        t.retro ? ink.scaled(0.75f) : t.text_faint);
            break;
        case TitleExtra::None:
            break;
    }

    ImGui::SetCursorScreenPos({left + 20, top});
    ImGui::InvisibleButton(gui::widget_id("title", tab.id).c_str(), {std::max(1.0f, title_right - left - 20), 30});
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        tab.rename = tab.display_title();
        if (repaint_) repaint_->request();  // the field shows from the next frame
    } else if (ImGui::IsItemClicked()) {
        c.actions.push_back(Action::FocusTerminal{tab.id});
    }
}

}  // namespace app
