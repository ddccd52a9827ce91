#pragma once
// The settings window over whole frames of the program on a headless context, with a fake sound
// player: opening a page, finding its controls where the last frame put them, clicking them and
// reading the state file back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/quillmesh.h"
#include "app/save_file.h"
#include "app/settings_layout.h"
#include "app/settings_widgets.h"
#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"

namespace settings_test {

using gui::Event;
using gui::PointerButton;

class SettingsWindow : public ::testing::Test {
protected:
    testing_support::TempHome home;
    testing_support::TestApp app;
    testing_support::HeadlessImGui imgui{1440, 900};
    std::shared_ptr<std::vector<std::string>> played = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<app::Quillmesh> q;
    const app::SettingsLayout l = app::settings_layout({0, 0, 1440, 900});

    SettingsWindow() : SettingsWindow(nullptr) {}
    // With services of the test's own, changed from the test app's by `adjust`.
    explicit SettingsWindow(const std::function<void(app::Services&)>& adjust) {
        app::Services s = app.services();
        if (adjust) adjust(s);
        s.play_sound = [played = played](const std::string& name) { played->push_back(name); };
        q = app.start_with(s);
    }

    void frames(int n = 1) {
        imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    void key(int code, gui::Modifiers mods = {}, char32_t logical = 0) {
        imgui.push(Event::key_event(code, true, mods, logical));
        imgui.push(Event::key_event(code, false, mods, logical));
        frames(2);
    }
    void click(ImVec2 p) {
        imgui.push(Event::pointer_moved(p.x, p.y));
        imgui.push(Event::pointer_button(PointerButton::Primary, true, p.x, p.y));
        imgui.push(Event::pointer_button(PointerButton::Primary, false, p.x, p.y));
        frames(3);
    }
    void click(const gui::Rect& r) { click(ImVec2((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f)); }

    void open(app::SettingsPage page) {
        q->settings_page = page;
        q->settings_open = true;
        frames(2);
    }

    const app::PlacedControl* find(std::string_view row, std::string_view kind, std::size_t nth = 0) {
        for (const app::PlacedControl& c : app::placed_controls())
            if (c.row == row && c.kind == kind && nth-- == 0) return &c;
        return nullptr;
    }
    // Scrolls the page until the control is inside it; its rectangle then.
    gui::Rect shown(std::string_view row, std::string_view kind, std::size_t nth = 0) {
        for (int i = 0; i < 40; ++i) {
            const app::PlacedControl* c = find(row, kind, nth);
            if (!c) break;
            if (c->rect.y0 >= l.page.y0 && c->rect.y1 <= l.page.y1) return c->rect;
            imgui.push(Event::pointer_moved(l.page.x0 + 40, l.page.y0 + 40));
            imgui.push(Event::scroll(0, c->rect.y0 < l.page.y0 ? 1.0f : -1.0f));
            frames(2);
        }
        ADD_FAILURE() << "no " << kind << " in row " << row;
        return {};
    }
    void click_control(std::string_view row, std::string_view kind, std::size_t nth = 0) {
        click(shown(row, kind, nth));
    }
    // Opens a dropdown and picks the option with this label.
    void pick(std::string_view row, std::string_view option, std::size_t nth = 0) {
        click_control(row, "dropdown", nth);
        const app::PlacedControl* c = find(option, "option");
        ASSERT_TRUE(c) << option;
        click(c->rect);
    }

    app::SaveFile saved() {
        q->wait_for_saves();
        auto s = app::read_state(testing_support::read_file(home.data() / "state.json"));
        EXPECT_TRUE(s);
        return s ? *s : app::SaveFile{};
    }
};

}  // namespace settings_test
