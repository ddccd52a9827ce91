// Files dragged over the real program's window, as a file manager drags them: the pane under the
// pointer shows where the drop would go, and the overlay goes away when the drag leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/save_file.h"
#include "app/state_store.h"
#include "process/runner.h"
#include "support/eventually.h"
#include "support/screenshot_runner.h"
#include "support/temp_home.h"
#include "support/xdnd_source.h"
#include "theme/theme.h"

using namespace testing_support;

namespace {

struct Grab {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgrx;
    // Share of pixels in the rectangle within `tolerance` of the colour on every channel.
    double share_near(int x0, int y0, int x1, int y1, gui::Color c, int tolerance = 24) const {
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                const std::uint8_t* p = &bgrx[(std::size_t(y) * width + x) * 4];
                hits += std::abs(p[2] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
                        std::abs(p[0] - c.b) <= tolerance;
            }
        return all ? double(hits) / all : 0;
    }
};

Grab grab(xcb_connection_t* c, xcb_window_t window, int width, int height) {
    Grab g{width, height, {}};
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(width), std::uint16_t(height), ~0u),
        nullptr);
    if (r) {
        auto* data = xcb_get_image_data(r);
        g.bgrx.assign(data, data + xcb_get_image_data_length(r));
        std::free(r);
    }
    if (g.bgrx.size() != std::size_t(width) * height * 4) g.bgrx.assign(std::size_t(width) * height * 4, 0);
    return g;
}

// Writes the grab as a binary PPM beside the test's files, to look at by eye.
void keep(const Grab& g, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << g.width << " " << g.height << "\n255\n";
    for (std::size_t i = 0; i < g.bgrx.size(); i += 4) out.put(char(g.bgrx[i + 2])).put(char(g.bgrx[i + 1])).put(char(g.bgrx[i]));
}

}  // namespace

TEST(DropOverlay, FollowsAFileDraggedOverTheWindowAndLeavesWithIt) {
    if (!have_display()) GTEST_SKIP() << "needs a display";
    TempHome home;
    auto folder = home.root() / "site";
    std::filesystem::create_directories(folder);
    app::SaveFile saved;
    app::ProjectSave project;
    project.name = "site";
    project.path = folder.string();
    app::TabSave tab;
    tab.id = 1;
    tab.title = "Shell 1";
    tab.kind = app::TabKind::Shell;
    project.tabs.push_back(tab);
    saved.projects.push_back(project);
    saved.next_id = 2;
    saved.settings.last_version = "";
    ASSERT_TRUE(app::store_state(home.data(), app::write_state(saved)));

    process::Command command({QUILLMESH_BINARY});
    for (auto& [k, v] : home.env()) command.env.set(k, v);
    command.env.set("LIBGL_ALWAYS_SOFTWARE", "1");
    auto program = process::start_detached(command);
    ASSERT_TRUE(program);
    struct Stop {
        process::Detached& p;
        ~Stop() {
            kill(p.pid(), SIGTERM);
            if (!eventually([&] { return !p.running(); })) p.stop();
        }
    } stop{*program};

    XdndSource source;
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(eventually([&] { return (window = source.find_window("Quillmesh")).has_value(); }));
    xcb_connection_t* c = source.connection();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, *window), nullptr);
    ASSERT_TRUE(geometry);
    int width = geometry->width, height = geometry->height;
    std::free(geometry);
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, *window, source.root(), 0, 0), nullptr);
    ASSERT_TRUE(origin);
    int ox = origin->dst_x, oy = origin->dst_y;
    std::free(origin);
    ASSERT_TRUE(eventually([&] { return source.message_window(*window) != *window; })) << "no drop proxy";

    const gui::Color term_bg = theme::Theme::of(theme::ThemeName::Dark).term_bg;
    // Right of the sidebar, below the top bar: inside the one pane's terminal, where the
    // overlay tints the terminal's background.
    int px = width * 2 / 3, py = height / 2;
    auto plain_background = [&] {
        return grab(c, *window, width, height).share_near(px - 60, py + 20, px + 60, py + 80, term_bg, 3);
    };
    ASSERT_TRUE(eventually([&] { return plain_background() > 0.9; })) << "the pane is drawn before the drag";

    source.enter(*window, {"text/uri-list"});
    source.position(*window, ox + px, oy + py);
    auto status = source.wait_status();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->accepted);
    EXPECT_TRUE(eventually([&] { return plain_background() < 0.05; })) << "no overlay under the pointer";
    if (const char* out = std::getenv("QUILLMESH_KEEP_SHOTS"))
        keep(grab(c, *window, width, height), std::string(out) + "/drop-hover.ppm");

    source.leave(*window);
    EXPECT_TRUE(eventually([&] { return plain_background() > 0.9; })) << "the overlay outlived the drag";

    // A drop takes the data and tells the source it was taken.
    source.enter(*window, {"text/uri-list"});
    source.position(*window, ox + px, oy + py);
    ASSERT_TRUE(source.wait_status());
    source.drop(*window);
    ASSERT_TRUE(source.serve_uri_list("file:///tmp/dropped%20here.txt\r\n"));
    auto finished = source.wait_finished();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->accepted);
    EXPECT_TRUE(eventually([&] { return plain_background() > 0.9; }));
    if (const char* out = std::getenv("QUILLMESH_KEEP_SHOTS")) {
        usleep(1500000);  // for the eye: the path in the message box
        keep(grab(c, *window, width, height), std::string(out) + "/dropped.ppm");
    }
}
