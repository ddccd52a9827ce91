#pragma once
// Whole frames of the program outside screenshot mode with its updates coming from a release site
// on loopback, on a manual clock; finding the update windows' buttons and the Updates page's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/quillmesh.h"
#include "app/settings_widgets.h"
#include "app/update_windows.h"
#include "support/eventually.h"
#include "support/headless_imgui.h"
#include "support/release_site.h"
#include "support/temp_home.h"
#include "support/test_app.h"

namespace update_test {

class UpdateFrames : public ::testing::Test {
protected:
    testing_support::TempHome home;
    testing_support::ReleaseSite site{home.root()};
    testing_support::TestApp app;
    testing_support::HeadlessImGui imgui{1440, 900};
    std::unique_ptr<app::Quillmesh> q;
    std::filesystem::path bundle = home.root() / "apps" / "Quillmesh.app";

    UpdateFrames() {
        testing_support::write_file(bundle / "app.json", R"({"id":"local.quillmesh.app","version":"1.0"})");
        testing_support::write_file(bundle / "bin" / "quillmesh", "#!/bin/sh\n");
    }

    // The program running `version` from `bundle`.
    void start(const std::string& version) {
        app::Services s = app.services();
        s.updates = site.config(version, bundle, std::nullopt);
        q = app.start_with(s);
    }
    void frames(int n = 1) {
        imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    void click(const gui::Rect& r) {
        const float x = (r.x0 + r.x1) * 0.5f, y = (r.y0 + r.y1) * 0.5f;
        imgui.push(gui::Event::pointer_moved(x, y));
        imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, x, y));
        imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, x, y));
        frames(3);
    }
    // A window that appears sizes itself to its notes over its first frames.
    void settle() { frames(4); }
    std::optional<gui::Rect> button(std::string_view label) {
        for (const app::PlacedControl& c : app::update_window_buttons())
            if (c.kind == label) return c.rect;
        return std::nullopt;
    }
    void press(std::string_view label) {
        auto r = button(label);
        ASSERT_TRUE(r) << "no button " << label;
        click(*r);
    }
    // Frames until the updater's state holds `T`.
    template <class T>
    bool reaches() {
        return testing_support::eventually([&] {
            frames(1);
            return std::holds_alternative<T>(q->updater.get());
        });
    }
};

}  // namespace update_test
