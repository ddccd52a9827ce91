/*
 * Pure functions that turn a pane's state into what its header shows, with no drawing. The header
 * painter lays out the header_buttons list from the right edge first. Whatever width is left then
 * goes to title_chars, to cut the title to fit, and to title_extra, to pick the single item after
 * it. status_ring turns a clock reading into the status dot's pulse.
 */
#include "app/pane_header_model.h"

#include <cmath>

#include "gui/shortcut.h"

namespace app {

namespace {

// Hover text with the shortcut's label in parentheses after it, e.g. "Close this tab (" + label +
// ")".
std::string with_keys(const char* text, const gui::Shortcut& keys) {
    return std::string(text) + " (" + gui::shortcut_label(keys) + ")";
}

}  // namespace

// The order decides the slots: close and big-pane take the rightmost slots, but only when
// multi_pane is set, and the call button is last. Fork and chat view appear only for Claude tabs.
std::vector<HeaderButton> header_buttons(const HeaderState& s, const theme::Theme& t) {
    std::vector<HeaderButton> out;
    if (s.multi_pane) {
        out.push_back(
            {"✕", with_keys("Close this tab", gui::Shortcut::key('w')), false, std::nullopt, HeaderAct::CloseTab});
        out.push_back({s.maximized ? "⤡" : "⤢", "Make this pane big / back to the grid", s.maximized, std::nullopt,
                       HeaderAct::ToggleBig});
    }
    if (s.claude)
        out.push_back({"⑂", with_keys("Fork: copy this conversation into a new tab", gui::Shortcut::key('d')), false,
                       std::nullopt, HeaderAct::Fork});
    out.push_back({"↻", "Restart (stop and start again)", false, std::nullopt, HeaderAct::Restart});
    if (s.claude)
        out.push_back({s.chat_view ? "▣" : "≡",
                       s.chat_view ? "Back to the terminal" : "Chat View: the conversation as messages", false,
                       std::nullopt, HeaderAct::ToggleChatView});
    out.push_back({"א",
                   s.rtl ? "Hebrew right-to-left is on in this pane (click to turn off)"
                         : "Show Hebrew right-to-left in this pane",
                   s.rtl, std::nullopt, HeaderAct::FlipRtl});
    out.push_back({"✎", with_keys("Message box that writes Hebrew right-to-left", gui::Shortcut::key('e')), s.compose,
                   std::nullopt, HeaderAct::FlipCompose});
    // Every state adds the call button; only its hover text, selected flag and colour change:
    // green and selected on this tab's call, faint for another pane's, the attention colour when
    // nobody calls.
    switch (s.call) {
        case CallSide::ThisTab:
            out.push_back({"📞", "On a call with this agent", true, t.green, HeaderAct::StartCall});
            break;
        case CallSide::OtherTab:
            out.push_back({"📞", "Another pane is on a call", false, t.text_faint, HeaderAct::StartCall});
            break;
        case CallSide::Nobody:
            out.push_back({"📞", "Talk with this agent (voice call)", false, t.attention, HeaderAct::StartCall});
            break;
    }
    return out;
}

TitleExtra title_extra(float room, bool asking, bool has_role) {
    // A badge needs more than 90 px, and "Your move" wins over the role; with 75 px left only the
    // program name shows, and at 60 or less nothing does.
    if (room > 90 && asking) return TitleExtra::YourMove;
    if (room > 90 && has_role) return TitleExtra::Role;
    if (room > 60) return TitleExtra::ProgramName;
    return TitleExtra::None;
}

std::size_t title_chars(float free_width) {
    // Floored at 7.5 px per character with a minimum of 6: 100 px gives 13, while 30 px gives 4
    // and so returns 6.
    float n = std::floor(free_width / 7.5f);
    return n > 6 ? std::size_t(n) : 6;
}

std::optional<Ring> status_ring(bool working, bool asking, double seconds, const theme::Theme& t) {
    if (!working && !asking) return std::nullopt;
    // s swings between 0 and 1 with the sine, faster for working (4 rad/s) than asking (3). The
    // radius runs 6 to 8 while the colour's scale factor falls toward 0, so the ring is dimmest at
    // its widest.
    float s = 0.5f + 0.5f * float(std::sin((working ? 4.0 : 3.0) * seconds));
    if (working) return Ring{6 + 2 * s, 1.0f, t.working.scaled((1 - s) * 0.5f)};
    return Ring{6 + 2 * s, 1.2f, t.attention.scaled((1 - s) * 0.7f)};
}

}  // namespace app
