/*
 * Opens a real window through the GUI shell for a test's own app, and computes the colours its
 * pixels should show.
 */
#include "support/test_window.h"

#include "main/fonts.h"

namespace testing_support {

gui::ShellResult run_test_window(int width, int height,
                                 const std::function<std::unique_ptr<gui::App>(gui::CreationContext&)>& make) {
    gui::WindowOptions options;
    options.width = width;
    options.height = height;
    options.take_focus = false;
    options.keep_geometry = false;
    return gui::run_shell(options, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> {
        entry::load_fonts_for(cc.imgui, false, "Default", "Default");
        return make(cc);
    });
}

Rgba rgba(gui::Color c) { return {c.r, c.g, c.b, 255}; }

Rgba over(gui::Color top, gui::Color under) {
    // Premultiplied "over": top + under*(1 - a/255), rounded. Top red 100 at alpha 128 over red
    // 200 gives 100 + 200*127/255 + 0.5 = 200.1, which becomes 200.
    auto mix = [&](int t, int u) { return std::uint8_t(t + u * (255 - top.a) / 255.0 + 0.5); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

}  // namespace testing_support
