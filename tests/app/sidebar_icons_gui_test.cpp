// Project icons in the sidebar rows: the picture, its inverted form where its ink would vanish in
// the theme, the dimmed closed project, and no cache file written in screenshot mode.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>

#include "support/app_frames.h"
#include "support/eventually.h"
#include "support/fake_texture.h"

namespace fs = std::filesystem;
using project_icon::ProjectIcons;
using testing_support::FakeTexture;

namespace {

void write_png(const fs::path& path, int side, bool glyph) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool ink = !glyph || x == side / 2;
            px.insert(px.end(), {0, 0, 0, std::uint8_t(ink ? 255 : 0)});
        }
    fs::create_directories(path.parent_path());
    stbi_write_png(path.c_str(), side, side, 4, px.data(), side * 4);
}

struct SidebarIcons : ::testing::Test, testing_support::AppFrames {
    std::vector<std::string> made;  // texture names; the id is the position + 1

    void fake_textures() {
        q->project_icons = ProjectIcons({std::nullopt,
                                         [this](const std::string& name, int, int, const std::vector<std::uint8_t>&) {
                                             made.push_back(name);
                                             return std::make_shared<FakeTexture>(made.size());
                                         },
                                         nullptr});
    }
    // Frames until the loader of the folder finished and the next frame drew its icon.
    bool loaded(const std::string& folder) {
        bool done = testing_support::eventually([&] {
            frames(1);
            auto s = q->project_icons.state(folder);
            return s == ProjectIcons::State::Ready || s == ProjectIcons::State::Missing;
        });
        frames(1);
        return done;
    }
    // The tint of the image drawn with that texture name; none when it was not drawn.
    std::optional<ImU32> drawn(const std::string& name) {
        auto at = std::find(made.begin(), made.end(), name);
        if (at == made.end()) return std::nullopt;
        auto id = reinterpret_cast<ImTextureID>(std::uintptr_t(at - made.begin() + 1));
        ImDrawData* data = imgui.draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImDrawList* list = data->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                if (cmd.TextureId == id && cmd.ElemCount > 0)
                    return list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset)])].col;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST_F(SidebarIcons, LineArtIsInvertedOnlyWhereItsInkWouldVanish) {
    fake_textures();
    app::Project& p = project_with({}, "site");
    write_png(fs::path(p.path) / "icon.png", 16, true);
    std::string key = p.path;
    ASSERT_TRUE(loaded(key));
    ASSERT_EQ(made, (std::vector<std::string>{"project-icon:" + key, "project-icon-flip:" + key}));
    EXPECT_TRUE(drawn("project-icon-flip:" + key));  // dark ink on the dark theme
    EXPECT_FALSE(drawn("project-icon:" + key));

    q->settings.theme = theme::ThemeName::Light;
    frames(2);
    EXPECT_EQ(drawn("project-icon:" + key), IM_COL32(255, 255, 255, 255));
    EXPECT_FALSE(drawn("project-icon-flip:" + key));
}

TEST_F(SidebarIcons, AClosedProjectsIconIsDimmedAndAChosenPictureIsUsed) {
    fake_textures();
    app::Project& p = project_with({}, "app");
    p.closed = true;
    write_png(fs::path(p.path) / "logo.png", 8, false);
    const fs::path chosen = home.root() / "chosen.png";
    write_png(chosen, 8, false);
    q->icons[p.path] = chosen.string();
    std::string key = ProjectIcons::key_of(p.path, chosen.string());
    ASSERT_TRUE(loaded(key));
    EXPECT_EQ(drawn("project-icon:" + key), IM_COL32(255, 255, 255, 110));
    EXPECT_FALSE(q->project_icons.state(p.path));  // the found picture was never asked for
}

TEST_F(SidebarIcons, ScreenshotModeWritesNoCacheFile) {
    app::Project& p = project_with({}, "site");
    write_png(fs::path(p.path) / "icon.png", 100, false);
    ASSERT_TRUE(loaded(p.path));
    EXPECT_FALSE(fs::exists(home.data() / "project-icons"));
    EXPECT_FALSE(fs::exists(home.root() / "xdg-data" / "Quillmesh"));
}
