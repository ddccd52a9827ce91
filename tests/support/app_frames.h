#pragma once
// Whole frames of the main struct on a headless ImGui context, with a fake window, scripted keys
// and clicks, and projects whose tabs need no process.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "support/headless_imgui.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

namespace testing_support {

struct AppFrames {
    TempHome home;
    TestApp app;
    HeadlessImGui imgui;
    std::unique_ptr<app::Quillmesh> q;

    // In screenshot mode (the default) tabs that a frame makes start no process and nothing is
    // saved; the demo scene is cleared away. `services` replace the test's defaults (the clock is
    // always the manual one); a repaint on that clock lets deadlines be reached by moving it.
    explicit AppFrames(bool screenshot = true, float width = 1440, float height = 900,
                       std::optional<app::Services> services = std::nullopt, bool manual_repaint = false)
        : imgui(width, height) {
        if (manual_repaint) app.cc.repaint = std::make_shared<gui::Repaint>([&c = app.clock] { return c.instant; });
        std::optional<std::string> shot;
        if (screenshot) shot = (home.root() / "unused.png").string();
        app::Services s = services ? std::move(*services) : app.services();
        s.clock = &app.clock;
        q = app.start_with(std::move(s), std::move(shot));
        q->projects.clear();
        q->focus_request.reset();
        q->compose_focus = false;
        q->demo_call.reset();
    }

    void frames(int n = 1) {
        imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    // A key pressed and released, then frames until both arrived.
    void key(int code, gui::Modifiers mods, char32_t logical = 0) {
        imgui.push(gui::Event::key_event(code, true, mods, logical));
        imgui.push(gui::Event::key_event(code, false, mods, logical));
        frames(2);
    }
    void click(float x, float y, gui::PointerButton button = gui::PointerButton::Primary) {
        imgui.push(gui::Event::pointer_moved(x, y));
        imgui.push(gui::Event::pointer_button(button, true, x, y));
        imgui.push(gui::Event::pointer_button(button, false, x, y));
        frames(3);
    }
    // A new active project whose tabs have terminals already.
    app::Project& project_with(std::vector<app::TabKind> kinds, std::string name = "site") {
        app::Project p = app::Project::for_folder((home.root() / name).string());
        for (app::TabKind kind : kinds) {
            app::Tab tab;
            tab.id = q->next_id++;
            tab.kind = kind;
            tab.title = "tab " + std::to_string(tab.id);
            tab.compose = kind != app::TabKind::Shell;
            tab.terminal = term::Terminal::blank();
            p.tabs.push_back(std::move(tab));
        }
        q->projects.push_back(std::move(p));
        q->active = q->projects.size() - 1;
        return q->projects.back();
    }
};

}  // namespace testing_support
