// The strip a call puts across the top of its pane's body: state, time, meter, the last three
// captions and the buttons that steer the call. It reads a copy and only queues actions.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/call_strip_model.h"
#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "app/read_aloud_text.h"
#include "bidi/bidi.h"
#include "gui/focus.h"
#include "gui/fonts.h"
#include "painters/painters.h"
#include "theme/paint.h"

namespace app {

namespace {

using theme::Align;

// One strip button ending at x: a toolkit button in `fill`, always framed, its label at 11.5.
bool call_overlay(const std::string& label, gui::Color fill, gui::Color text, float width, float& x, float top,
                  std::uint64_t tab) {
    // x is the button's right edge on entry; the button sits 6 below top, 22 high.
    ImGui::SetCursorScreenPos({x - width, top + 6});
    ImGui::PushStyleColor(ImGuiCol_Button, fill.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill.scaled(0.9f).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill.scaled(0.8f).to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, text.to_imgui());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    // The font is pushed only when one at 11.5 is found, and popped under the same test.
    ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, 11.5f);
    if (font) ImGui::PushFont(font);
    // The ## suffix with the tab id makes each pane's buttons separate toolkit items while the
    // visible labels stay the same.
    const bool clicked = ImGui::Button((label + "##" + gui::widget_id("call", tab)).c_str(), {width, 22});
    if (font) ImGui::PopFont();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(4);
    // Moves x past this button and a 6 gap: with x at 500 and width 80 the next button ends at
    // 414.
    x -= width + 6;
    return clicked;
}

void caption_line(ImDrawList* dl, const voice::Caption& caption, float left, float right, float y,
                  const theme::Theme& t) {
    const char* speaker = caption.from_user ? "You" : "Agent";
    const float speaker_h = theme::text_extent(speaker, 11.5f).y;
    theme::text(dl, {left + 12, y + speaker_h / 2}, Align::Left, speaker, 11.5f,
                caption.from_user ? t.accent : t.attention);

    // Line breaks become spaces so a caption stays on one row before it is cut to the width and
    // reordered for display.
    std::string flat = caption.text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const std::string shown = bidi::display_string(elide(flat, caption_chars(right - left)));
    const float h = theme::text_extent(shown, 12.5f).y;
    // Right-to-left captions sit against the strip's right edge in full text colour; others start
    // 56 in, after the speaker, dimmed.
    if (starts_right_to_left(flat))
        theme::text(dl, {right - 12, y + h / 2}, Align::Right, shown, 12.5f, t.text);
    else
        theme::text(dl, {left + 56, y + h / 2}, Align::Left, shown, 12.5f, t.text_dim);
}

}  // namespace

void Quillmesh::pane_call_strip(PaneContext& c, gui::Rect& body) {
    const voice::CallShared& call = *c.call;
    const theme::Theme& t = c.theme;
    ImDrawList* dl = c.dl;
    const bool live = std::holds_alternative<voice::Live>(call.state);
    const std::string status = call_status_text(call, now_ms());
    const std::vector<StripButton> buttons = call_buttons(call, t);
    // In a narrow pane the buttons take a row of their own rather than cover the status.
    const bool below = call_buttons_below(body.width(), theme::text_extent(status, 12.5f).x, live, buttons);
    // The strip's height depends on the caption count and on whether the buttons have a row of
    // their own.
    const gui::Rect strip{body.x0, body.y0, body.x1, body.y0 + call_strip_height(call.captions.size(), below)};
    // body is shrunk in place so the caller lays out the chat or terminal below the strip; min
    // keeps y0 from passing y1 in a short body.
    body.y0 = std::min(strip.y1, body.y1);

    theme::fill_rect(dl, strip, t.surface.lerp_to(t.green, 0.06f));
    theme::crisp_segment(dl, {strip.x0, strip.y1 - 0.5f}, {strip.x1, strip.y1 - 0.5f}, t.border);

    const ImVec2 dot{strip.x0 + 14, strip.y0 + 16};
    dl->AddCircleFilled(dot, 4.5f, call_dot_colour(call.state, t).to_imgui(), 16);
    // The ring grows with the level: radius 6 at silence up to 11 once the level reaches 1/12.
    if (live)
        dl->AddCircle(dot, 6 + 5 * std::clamp(call.level * 12, 0.0f, 1.0f), t.green.scaled(0.6f).to_imgui(), 24, 1);

    theme::text(dl, {strip.x0 + 26, strip.y0 + 16}, Align::Left, status, 12.5f, t.text);

    if (live) {
        const float text_right = strip.x0 + 26 + theme::text_extent(status, 12.5f).x;
        const float baseline = strip.y0 + 22;
        // Five bars; bar i lights when v passes 0.02 + 0.2·i. A level of 0.01 gives v 0.25,
        // lighting bars 0 and 1 (thresholds 0.02 and 0.22); while muted none light.
        const float v = std::clamp(call.level * 25, 0.0f, 1.0f);
        for (int i = 0; i < 5; ++i) {
            // Bars are 3 wide at 5 steps, heights from 4 to 12, standing on the baseline.
            const float x = text_right + 10 + 5 * float(i), h = 4 + 2 * float(i);
            const bool lit = !call.muted && v > 0.02f + 0.2f * float(i);
            theme::fill_rect(dl, {x, baseline - h, x + 3, baseline}, lit ? t.green : t.border_strong, 1);
        }
    }

    const float buttons_top = strip.y0 + (below ? 30 : 0);
    float x = strip.x1 - 8;
    for (const StripButton& b : buttons) {
        // A button that was not clicked queues nothing; each click queues one action, and the call
        // itself is never changed here.
        if (!call_overlay(b.label, b.fill, b.text, b.width, x, buttons_top, c.tab.id)) continue;
        switch (b.act) {
            case StripAct::HangUp:
                // HangUp carries true for the ordinary hang-up and false for ending at once.
                c.actions.push_back(Action::HangUp{true});
                break;
            case StripAct::EndNow:
                c.actions.push_back(Action::HangUp{false});
                break;
            case StripAct::ToggleMute:
                c.actions.push_back(Action::ToggleMute{});
                break;
            case StripAct::Interrupt:
                c.actions.push_back(Action::Interrupt{});
                break;
            case StripAct::FixMicrophone:
                c.actions.push_back(Action::FixMicrophone{});
                break;
        }
    }
    if (live) {
        // The white handset is drawn 76 in from the strip's right edge on the buttons' row.
        const ImVec2 m{strip.x1 - 76, buttons_top + 17};
        draw_phone(dl, Phone::Handset, {m.x - 10, m.y - 10, m.x + 10, m.y + 10}, gui::Color::rgb(255, 255, 255));
    }

    // Only the last three captions show: with 5 captions first is 2, so captions 2, 3 and 4 are
    // drawn at 19 steps from 40 below the buttons' top.
    const std::size_t first = call.captions.size() > 3 ? call.captions.size() - 3 : 0;
    float y = buttons_top + 40;
    for (std::size_t i = first; i < call.captions.size(); ++i, y += 19)
        caption_line(dl, call.captions[i], strip.x0, strip.x1, y, t);
}

}  // namespace app
