// The map of icons with its loader threads: one entry per key, pixels waiting until the UI thread
// makes textures of them, and the picture the user chose under a key of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "pictures.h"
#include "support/eventually.h"
#include "support/fake_texture.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using project_icon::Ink;
using project_icon::ProjectIcons;
using testing_support::FakeTexture;
using State = ProjectIcons::State;
using testing_support::eventually;
using testing_support::write_file;

namespace {

// One texture request as the loader's maker received it, kept so tests can check names and the
// pixels handed over.
struct Made {
    std::string name;
    int width, height;
    std::vector<std::uint8_t> rgba;
};

// icons is declared last, so it is built after, and destroyed before, the members its callbacks
// use. The maker returns nullptr while refuse is set, and otherwise a FakeTexture numbered by how
// many have been made. The repaint callback only counts calls.
struct Icons : ::testing::Test {
    testing_support::TempHome home;
    std::vector<Made> made;
    bool refuse = false;
    std::atomic<int> repaints{0};
    ProjectIcons icons{
        ProjectIcons::Options{home.data() / "project-icons",
                              [this](const std::string& name, int w, int h,
                                     const std::vector<std::uint8_t>& rgba) -> std::shared_ptr<gui::Texture> {
                                  if (refuse) return nullptr;
                                  made.push_back({name, w, h, rgba});
                                  return std::make_shared<FakeTexture>(made.size());
                              },
                              [this] { ++repaints; }}};

    std::string folder(const std::string& name) {
        fs::create_directories(home.root() / name);
        return (home.root() / name).string();
    }
    void picture(const fs::path& path, std::vector<std::uint8_t> rgba, int side = 8) {
        write_file(path, pictures::png(side, side, rgba));
    }
    // Asks each frame, as the sidebar does, until the loader has finished.
    bool settled(const std::string& folder, const std::optional<std::string>& custom = std::nullopt) {
        // The first get starts the loader; the state is then polled under its key until it reaches
        // Loaded or Missing, and the result is what eventually returns.
        icons.get(folder, custom);
        return eventually([&] {
            auto s = icons.state(ProjectIcons::key_of(folder, custom));
            return s == State::Loaded || s == State::Missing;
        });
    }
};

// A black 2-column bar on a clear 8 x 8 ground.
std::vector<std::uint8_t> black_glyph() {
    // Columns 3 and 4 are opaque black and the rest clear, so pixel (3,0) is bytes 12 to 15 of the
    // buffer.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) px.insert(px.end(), {0, 0, 0, std::uint8_t(x == 3 || x == 4 ? 255 : 0)});
    return px;
}

}  // namespace

// The first get returns nothing and leaves the state Loading. Once the loader has finished, the
// state is Loaded and a repaint was asked for, yet no texture exists. The next get makes both
// textures on the calling thread and the state becomes Ready.
TEST_F(Icons, LoadedPixelsBecomeAReadyIconOnTheNextGet) {
    std::string dir = folder("site");
    picture(fs::path(dir) / "icon.png", black_glyph());
    EXPECT_FALSE(icons.get(dir, std::nullopt));
    EXPECT_EQ(icons.state(dir), State::Loading);
    ASSERT_TRUE(settled(dir));
    EXPECT_EQ(icons.state(dir), State::Loaded);
    EXPECT_GE(repaints.load(), 1);
    EXPECT_TRUE(made.empty());  // textures are made by get, not by the loader

    auto icon = icons.get(dir, std::nullopt);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icons.state(dir), State::Ready);
    EXPECT_EQ(icon->ink, Ink::Dark);
    ASSERT_TRUE(icon->flipped);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "project-icon:" + dir);
    EXPECT_EQ(made[1].name, "project-icon-flip:" + dir);
    // The flipped glyph is white where the glyph is, handed over in straight alpha.
    EXPECT_EQ(std::vector<std::uint8_t>(made[1].rgba.begin() + 12, made[1].rgba.begin() + 16),
              (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

// An opaque square reads Neither, so only the main texture is made.
TEST_F(Icons, AFullBleedIconHasNoFlippedTexture) {
    std::string dir = folder("app");
    picture(fs::path(dir) / "logo.png", pictures::solid(8, 8, 20, 90, 200));
    ASSERT_TRUE(settled(dir));
    auto icon = icons.get(dir, std::nullopt);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->ink, Ink::Neither);
    EXPECT_FALSE(icon->flipped);
    EXPECT_EQ(made.size(), 1u);
}

// Two gets for the same folder return the same texture, and the maker runs once.
TEST_F(Icons, ProjectsOfTheSameFolderShareOneEntry) {
    std::string dir = folder("site");
    picture(fs::path(dir) / "icon.png", pictures::solid(8, 8, 1, 2, 3));
    ASSERT_TRUE(settled(dir));
    auto first = icons.get(dir, std::nullopt);
    auto second = icons.get(dir, std::nullopt);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->texture, second->texture);
    EXPECT_EQ(made.size(), 1u);
}

// The chosen picture's key is the folder, a \x01 byte, then the chosen path, so it never shares an
// entry with the found icon.
TEST_F(Icons, AChosenPictureIsAKeyOfItsOwn) {
    std::string dir = folder("site");
    picture(fs::path(dir) / "icon.png", pictures::solid(8, 8, 200, 0, 0));
    const std::string chosen = (home.root() / "chosen.png").string();
    picture(chosen, pictures::solid(8, 8, 0, 200, 0));
    ASSERT_TRUE(settled(dir));
    ASSERT_TRUE(settled(dir, chosen));
    ASSERT_TRUE(icons.get(dir, std::nullopt));
    auto custom = icons.get(dir, chosen);
    ASSERT_TRUE(custom);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].name, "project-icon:" + dir + "\x01" + chosen);
    EXPECT_EQ(made[1].rgba[1], 200);  // green: the chosen picture, not the found one
}

// The chosen file does not decode, so the texture is made from the found picture, whose red shows
// at byte 0.
TEST_F(Icons, AChosenPictureThatDoesNotLoadFallsBackToTheFoundOne) {
    std::string dir = folder("site");
    picture(fs::path(dir) / "icon.png", pictures::solid(8, 8, 200, 0, 0));
    const std::string chosen = write_file(home.root() / "broken.png", "not a picture").string();
    ASSERT_TRUE(settled(dir, chosen));
    ASSERT_TRUE(icons.get(dir, chosen));
    EXPECT_EQ(made.at(0).rgba[0], 200);
}

// Missing is final: an icon written afterwards is not searched for, and nothing is made.
TEST_F(Icons, NothingFoundStaysMissing) {
    std::string dir = folder("empty");
    ASSERT_TRUE(settled(dir));
    EXPECT_EQ(icons.state(dir), State::Missing);
    picture(fs::path(dir) / "icon.png", pictures::solid(8, 8, 1, 2, 3));  // not searched again
    EXPECT_FALSE(icons.get(dir, std::nullopt));
    EXPECT_EQ(icons.state(dir), State::Missing);
    EXPECT_TRUE(made.empty());
}

// When the maker returns nullptr, get gives no icon and the entry becomes Missing.
TEST_F(Icons, ATextureThatCannotBeMadeLeavesTheProjectWithoutIcon) {
    std::string dir = folder("site");
    picture(fs::path(dir) / "icon.png", pictures::solid(8, 8, 1, 2, 3));
    refuse = true;
    ASSERT_TRUE(settled(dir));
    EXPECT_FALSE(icons.get(dir, std::nullopt));
    EXPECT_EQ(icons.state(dir), State::Missing);
}

// A default-built ProjectIcons gives no icon and no state for any folder.
TEST(IconsUnset, AnEmptyHandleFindsNothing) {
    ProjectIcons icons;
    EXPECT_FALSE(icons.get("/", std::nullopt));
    EXPECT_FALSE(icons.state("/"));
}
