// What a call strip says and offers, by the call's state.
#include <gtest/gtest.h>

#include "app/call_strip_model.h"
#include "theme/theme.h"

namespace {

using app::StripAct;

voice::CallShared live(std::uint64_t started_ms) {
    voice::CallShared c;
    c.state = voice::Live{};
    c.started_ms = started_ms;
    return c;
}

TEST(CallStrip, StatusText) {
    const std::uint64_t start = 1'700'000'000'000;
    struct Case {
        const char* name;
        voice::CallShared call;
        std::uint64_t now;
        std::string text;
    };
    auto with = [&](auto set) {
        voice::CallShared c = live(start);
        set(c);
        return c;
    };
    const std::string long_failure(100, 'x');
    Case cases[] = {
        {"connecting",
         [] {
             voice::CallShared c;
             return c;
         }(),
         start, "Connecting…"},
        {"listening", live(start), start + 125'000, "On call · 02:05 · listening"},
        {"minutes are not capped", live(start), start + 125 * 60'000, "On call · 125:00 · listening"},
        {"a clock before the start", live(start), start - 5'000, "On call · 00:00 · listening"},
        {"no sound wins", with([](auto& c) { c.no_sound_warned = c.speaking = c.muted = true; }), start,
         "On call · 00:00 · no sound from your mic"},
        {"echo wins over half duplex", with([](auto& c) { c.speaking = c.echo = c.half_duplex = true; }), start,
         "On call · 00:00 · agent speaking · just talk to cut in"},
        {"half duplex", with([](auto& c) { c.speaking = c.half_duplex = true; }), start,
         "On call · 00:00 · agent speaking · press Interrupt to talk"},
        {"speaking", with([](auto& c) { c.speaking = c.muted = true; }), start, "On call · 00:00 · agent speaking"},
        {"muted", with([](auto& c) { c.muted = true; }), start, "On call · 00:00 · muted"},
        {"wrapping up", with([](auto& c) { c.state = voice::WrappingUp{}; }), start, "Writing the call summary…"},
        {"ended", with([](auto& c) { c.state = voice::Ended{}; }), start, "Call ended"},
        {"failed, shortened", with([&](auto& c) { c.state = voice::Failed{long_failure}; }), start,
         std::string(69, 'x') + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::call_status_text(c.call, c.now), c.text) << c.name;
}

TEST(CallStrip, ButtonsByState) {
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    theme::Theme retro = t;
    retro.retro = true;
    struct Case {
        const char* name;
        voice::CallState state;
        bool muted = false, no_sound = false, retro = false;
        std::vector<std::pair<std::string, float>> buttons;
        std::vector<StripAct> acts;
    } cases[] = {
        {"connecting", voice::Connecting{}, false, false, false, {{"Cancel", 64}}, {StripAct::EndNow}},
        {"wrapping up", voice::WrappingUp{}, false, false, false, {{"Skip", 56}}, {StripAct::EndNow}},
        {"live",
         voice::Live{},
         false,
         false,
         false,
         {{"     Hang up", 84}, {"Mute", 62}, {"Interrupt", 70}},
         {StripAct::HangUp, StripAct::ToggleMute, StripAct::Interrupt}},
        {"live, muted, retro",
         voice::Live{},
         true,
         false,
         true,
         {{"     Hang up", 84}, {"Unmute", 62}, {"Interrupt", 84}},
         {StripAct::HangUp, StripAct::ToggleMute, StripAct::Interrupt}},
        {"live, no sound",
         voice::Live{},
         false,
         true,
         false,
         {{"     Hang up", 84}, {"Mute", 62}, {"Interrupt", 70}, {"Fix microphone", 110}},
         {StripAct::HangUp, StripAct::ToggleMute, StripAct::Interrupt, StripAct::FixMicrophone}},
        {"ended", voice::Ended{}, false, false, false, {}, {}},
        {"failed", voice::Failed{"x"}, false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        voice::CallShared call;
        call.state = c.state;
        call.muted = c.muted;
        call.no_sound_warned = c.no_sound;
        std::vector<std::pair<std::string, float>> buttons;
        std::vector<StripAct> acts;
        for (const app::StripButton& b : app::call_buttons(call, c.retro ? retro : t)) {
            buttons.emplace_back(b.label, b.width);
            acts.push_back(b.act);
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(acts, c.acts);
    }
    voice::CallShared call;
    call.state = voice::Live{};
    call.no_sound_warned = true;
    auto b = app::call_buttons(call, t);
    EXPECT_EQ(b[0].fill, t.red);
    EXPECT_EQ(b[0].text, gui::Color::rgb(255, 255, 255));
    EXPECT_EQ(b[3].fill, t.working);
    EXPECT_EQ(b[3].text, gui::Color::rgb(0, 0, 0));
}

TEST(CallStrip, ButtonsTakeARowOfTheirOwnRatherThanCoverTheStatus) {
    const theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    voice::CallShared live, connecting, ended;
    live.state = voice::Live{};
    connecting.state = voice::Connecting{};
    ended.state = voice::Ended{};
    // Live: Hang up, Mute, Interrupt take 242 px with their gaps; the status ends 26 + its width +
    // the meter's 35 + 8 from the left.
    struct Case {
        const voice::CallShared& call;
        float strip, status;
        bool meter, below;
    } cases[] = {
        {live, 600, 170, true, false},    {live, 481, 170, true, false}, {live, 480, 170, true, true},
        {live, 480, 170, false, false},   {live, 300, 170, true, true},  {connecting, 150, 80, false, true},
        {connecting, 300, 80, false, false}, {ended, 100, 80, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::call_buttons_below(c.strip, c.status, c.meter, app::call_buttons(c.call, t)), c.below)
            << c.strip << " " << c.status << " " << c.meter;
    EXPECT_EQ(app::call_strip_height(2, true), 124);
}

TEST(CallStrip, HeightAndCaptionRoom) {
    EXPECT_EQ(app::call_strip_height(0), 56);
    EXPECT_EQ(app::call_strip_height(2), 94);
    EXPECT_EQ(app::call_strip_height(5), 113);
    EXPECT_EQ(app::caption_chars(70), 0u);
    EXPECT_EQ(app::caption_chars(400), 48u);
    EXPECT_EQ(app::caption_chars(20), 0u);
}

}  // namespace
