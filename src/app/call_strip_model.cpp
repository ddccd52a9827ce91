/*
 * Each function here is pure: it reads the call's shared state, the theme or a width, and returns
 * a size, text, a colour or buttons, keeping no state of its own. The call's state variant picks
 * the branch, through std::visit with Overloaded or through holds_alternative. Widths from
 * call_buttons and a measured status width go into call_buttons_below, whose answer is what
 * call_strip_height's buttons_below adds a 30-px row for.
 */
#include "app/call_strip_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/overloaded.h"
#include "painters/painters.h"

namespace app {

// Captions past three add nothing; two captions with the buttons below give 56 + 38 + 30 = 124 px.
float call_strip_height(std::size_t captions, bool buttons_below) {
    return 56.0f + 19.0f * float(std::min<std::size_t>(captions, 3)) + (buttons_below ? 30.0f : 0.0f);
}

namespace {

// The order picks one phrase: a mic warning hides everything else, and while speaking, echo wins
// over half duplex.
std::string status_words(const voice::CallShared& c) {
    if (c.no_sound_warned) return "no sound from your mic";
    if (c.speaking && c.echo) return "agent speaking · just talk to cut in";
    if (c.speaking && c.half_duplex) return "agent speaking · press Interrupt to talk";
    if (c.speaking) return "agent speaking";
    if (c.muted) return "muted";
    return "listening";
}

}  // namespace

std::string call_status_text(const voice::CallShared& call, std::uint64_t now_ms) {
    return std::visit(
        Overloaded{[](const voice::Connecting&) -> std::string { return "Connecting…"; },
                   [&](const voice::Live&) -> std::string {
                       // A start time later than now, as with clock skew, shows 00:00 instead of
                       // wrapping the unsigned difference.
                       const std::uint64_t seconds = now_ms > call.started_ms ? (now_ms - call.started_ms) / 1000 : 0;
                       char time[48];
                       // 125 s prints "02:05"; minutes past 99 just widen the field.
                       std::snprintf(time, sizeof time, "%02llu:%02llu", (unsigned long long)(seconds / 60),
                                     (unsigned long long)(seconds % 60));
                       return "On call · " + std::string(time) + " · " + status_words(call);
                   },
                   [](const voice::WrappingUp&) -> std::string { return "Writing the call summary…"; },
                   [](const voice::Ended&) -> std::string { return "Call ended"; },
                   [](const voice::Failed& f) -> std::string { return elide(f.message, 70); }},
        call.state);
}

gui::Color call_dot_colour(const voice::CallState& state, const theme::Theme& t) {
    return std::visit(
        Overloaded{[&](const voice::Connecting&) { return t.yellow; }, [&](const voice::Live&) { return t.green; },
                   [&](const voice::WrappingUp&) { return t.yellow; },
                   [&](const voice::Ended&) { return t.text_faint; }, [&](const voice::Failed&) { return t.red; }},
        state);
}

// Ended and Failed calls get no buttons; Connecting and WrappingUp get one that ends the call at
// once.
std::vector<StripButton> call_buttons(const voice::CallShared& call, const theme::Theme& t) {
    const gui::Color white = gui::Color::rgb(255, 255, 255), black = gui::Color::rgb(0, 0, 0);
    if (std::holds_alternative<voice::Connecting>(call.state))
        return {{"Cancel", 64, t.hover, t.text, StripAct::EndNow}};
    if (std::holds_alternative<voice::WrappingUp>(call.state)) return {{"Skip", 56, t.hover, t.text, StripAct::EndNow}};
    if (!std::holds_alternative<voice::Live>(call.state)) return {};
    std::vector<StripButton> out{
        {"     Hang up", 84, t.red, white, StripAct::HangUp},
        {call.muted ? "Unmute" : "Mute", 62, t.hover, t.text, StripAct::ToggleMute},
        {"Interrupt", t.retro ? 84.0f : 70.0f, t.hover, t.text, StripAct::Interrupt},
    };
    // Only appended while the mic warning stands, so it sits leftmost, drawn last.
    if (call.no_sound_warned) out.push_back({"Fix microphone", 110, t.working, black, StripAct::FixMicrophone});
    return out;
}

bool call_buttons_below(float strip_width, float status_width, bool meter, const std::vector<StripButton>& buttons) {
    float buttons_width = 8;
    for (const StripButton& b : buttons) buttons_width += b.width + 6;
    // Each button costs its width plus a 6-px gap, after an 8-px margin; the meter takes 35.
    // Example: strip 400, status 200 with meter gives 269, and Hang up, Mute, Interrupt
    // (non-retro) add 242, so 511 > 400 puts them below.
    const float status_right = 26 + status_width + (meter ? 10 + 25 : 0) + 8;
    return !buttons.empty() && status_right + buttons_width > strip_width;
}

// A 400-px strip gives floor(330 / 6.8) = 48 characters; a strip under 70 px gives 0.
std::size_t caption_chars(float strip_width) {
    return std::size_t(std::max(0.0f, std::floor((strip_width - 70.0f) / 6.8f)));
}

}  // namespace app
