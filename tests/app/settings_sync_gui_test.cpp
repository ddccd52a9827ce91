// The Sync page over whole frames with a real sync worker and a temporary synced folder: switching
// on and off, settings taken from a newer computer, the hidden projects and the backups button.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>

#include "app/settings_frames.h"
#include "cloud_sync/record_file.h"
#include "support/eventually.h"

using app::SettingsPage;
using namespace std::chrono_literals;

namespace {

struct SyncPage : settings_test::SettingsWindow {
    std::filesystem::path synced = home.root() / "Sync";

    SyncPage() {
        std::filesystem::create_directories(synced);
        q->settings.sync_folder = synced.string();
        q->action_services.opener = "true";
    }

    // Another computer's record in the synced folder.
    void other(nlohmann::json settings, std::uint64_t settings_ms, std::size_t projects = 1,
               const std::string& mac_id = "0a0b", const std::string& mac_name = "studio") {
        cloud_sync::MacSetup m;
        m.mac_id = mac_id;
        m.mac_name = mac_name;
        m.settings = std::move(settings);
        m.settings_ms = settings_ms;
        m.projects.resize(projects);
        for (std::size_t i = 0; i < projects; ++i) {
            m.projects[i].name = i == 0 ? "far" : "far" + std::to_string(i);
            m.projects[i].path = "~/code/" + m.projects[i].name;
            m.projects[i].github = "git@github.com:a/" + m.projects[i].name + ".git";
        }
        testing_support::write_file(synced / "Quillmesh" / ("mac-" + mac_id + ".json"), *cloud_sync::record_bytes(m));
    }

    std::vector<std::string> backups() {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(home.data() / "backups", ec))
            out.push_back(e.path().filename().string());
        return out;
    }
    std::size_t backups_named(std::string_view reason) {
        std::size_t n = 0;
        for (const auto& b : backups()) n += b.find(reason) != std::string::npos;
        return n;
    }

    // Frames two seconds apart until the window has looked at a completed round.
    bool until(const std::function<bool()>& done) {
        return testing_support::eventually([&] {
            app.clock.advance(2s);
            frames(1);
            return done();
        });
    }
    bool notice_is(const std::string& text) { return q->notice && q->notice->text == text; }
};

}  // namespace

TEST_F(SyncPage, SwitchingOnBacksUpOnceAndTakesANewerComputersSettings) {
    other({{"theme", "Light"}, {"ui_size", 16.0}}, 5);  // older, but joining takes it anyway
    q->settings_ms = 1000;
    open(SettingsPage::Sync);
    click_control("Sync through a synced folder", "switch");
    EXPECT_TRUE(q->icloud_sync);
    EXPECT_TRUE(saved().icloud_sync);
    EXPECT_EQ(backups_named("icloud-on"), 1u);

    ASSERT_TRUE(until([&] { return notice_is("Settings taken from studio through the synced folder."); }));
    EXPECT_EQ(q->settings.ui_size, 16.0f);
    EXPECT_EQ(q->settings.sync_folder, synced.string());  // local settings stay
    EXPECT_EQ(q->settings_ms, 5u);
    EXPECT_FALSE(q->icloud_joining);
    EXPECT_EQ(backups_named("icloud-settings"), 1u);
    EXPECT_EQ(saved().settings.ui_size, 16.0f);
    ASSERT_EQ(q->other_mac_projects.size(), 1u);
    EXPECT_EQ(q->other_mac_projects[0].first.path, (home.home() / "code" / "far").string());
    EXPECT_EQ(q->other_mac_projects[0].second, "studio");
    // This computer's record is in the folder, under its own id.
    EXPECT_TRUE(std::filesystem::exists(synced / "Quillmesh" / ("mac-" + q->mac_id + ".json")));

    // Switching off: the list empties at once and the worker forgets the other computer.
    click_control("Sync through a synced folder", "switch");
    EXPECT_FALSE(q->icloud_sync);
    EXPECT_TRUE(q->other_mac_projects.empty());
    EXPECT_TRUE(q->cloud_sync.others().empty());
    EXPECT_FALSE(saved().icloud_sync);
}

TEST_F(SyncPage, EqualSettingsAreAdoptedWithoutBackupOrSave) {
    other(q->shared_settings(), 7);
    open(SettingsPage::Sync);
    click_control("Sync through a synced folder", "switch");
    ASSERT_TRUE(until([&] { return !q->icloud_joining; }));
    EXPECT_EQ(q->settings_ms, 7u);
    EXPECT_EQ(backups_named("icloud-settings"), 0u);
    EXPECT_FALSE(q->notice);
}

TEST_F(SyncPage, AloneThisComputersSettingsBecomeTheNewest) {
    open(SettingsPage::Sync);
    click_control("Sync through a synced folder", "switch");
    ASSERT_TRUE(until([&] { return !q->icloud_joining; }));
    EXPECT_EQ(q->settings_ms, app.clock.ms);
}

TEST_F(SyncPage, NoFolderChosenIsSaidAndNothingIsWritten) {
    q->settings.sync_folder.clear();
    open(SettingsPage::Sync);
    click_control("Sync through a synced folder", "switch");
    ASSERT_TRUE(until([&] { return q->cloud_sync.status().second.has_value(); }));
    EXPECT_EQ(q->cloud_sync.status().second, "Choose a synced folder in Settings, Sync.");
    EXPECT_TRUE(q->icloud_joining);  // nothing completed: still waiting to join
}

TEST_F(SyncPage, HiddenProjectsButtonCountsAndClears) {
    q->icloud_sync = true;
    const std::pair<std::size_t, std::string> cases[] = {{1, "Show the 1 hidden project again"},
                                                         {3, "Show the 3 hidden projects again"}};
    for (const auto& [count, label] : cases) {
        q->icloud_hidden.assign(count, "~/x");
        open(SettingsPage::Sync);
        ASSERT_TRUE(find(label, "button")) << label;
        click_control(label, "button");
        EXPECT_TRUE(q->icloud_hidden.empty());
        EXPECT_TRUE(saved().icloud_hidden.empty());
        EXPECT_FALSE(find(label, "button"));
    }
}

// The line for another computer counts its projects in words that fit the count.
TEST_F(SyncPage, AnotherComputersLineCountsItsProjects) {
    // The text the last frame drew, glyph by glyph (a space draws none).
    const auto page_text = [&] {
        std::map<std::pair<float, float>, unsigned> glyph_at;  // a glyph's quad starts at its corner in the atlas
        for (ImFont* font : ImGui::GetIO().Fonts->Fonts)
            for (const ImFontGlyph& g : font->Glyphs) glyph_at[{g.U0, g.V0}] = g.Codepoint;
        std::string text;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (auto it = glyph_at.find({v.uv.x, v.uv.y}); it != glyph_at.end() && it->second != ' ') {
                    const unsigned c = it->second;
                    if (c < 0x80) {
                        text += char(c);
                    } else {  // the middle dot and the like
                        text += char(0xc0 | (c >> 6));
                        text += char(0x80 | (c & 0x3f));
                    }
                }
        return text;
    };
    other(q->shared_settings(), 7, 1);
    other(q->shared_settings(), 7, 2, "0a0c", "laptop");
    open(SettingsPage::Sync);
    click_control("Sync through a synced folder", "switch");
    for (const std::string line : {"studio\u00b71project\u00b7lastseen", "laptop\u00b72projects\u00b7lastseen"})
        EXPECT_TRUE(until([&] { return page_text().find(line) != std::string::npos; })) << line << "\n" << page_text();
}

TEST_F(SyncPage, BackupsButtonMakesTheFolderBeforeAnyBackup) {
    open(SettingsPage::Sync);
    ASSERT_FALSE(std::filesystem::exists(home.data() / "backups"));
    click_control("Show backups in File Manager", "button");
    EXPECT_TRUE(std::filesystem::is_directory(home.data() / "backups"));
}

// Without a folder chooser the page says so and takes a typed path, once it names a folder.
TEST_F(SyncPage, WithoutAFolderChooserTheFolderIsTyped) {
    q->action_services.folder_chooser = (home.root() / "no-zenity").string();
    q->settings.sync_folder.clear();
    q->icloud_sync = true;
    open(SettingsPage::Sync);
    click_control("Folder", "button");
    ASSERT_TRUE(testing_support::eventually([&] {
        frames(1);
        return q->typed_sync_folder.has_value();
    }));
    EXPECT_EQ(q->typed_sync_folder->message, "The folder chooser (" + (home.root() / "no-zenity").string() +
                                                 ") isn't installed. Type the folder's path instead.");
    frames(2);
    click_control("Synced folder path", "field");
    imgui.push(gui::Event::text_event("~/nowhere"));
    frames(2);
    EXPECT_EQ(q->typed_sync_folder->text, "~/nowhere");
    click_control("Synced folder path", "button");
    ASSERT_TRUE(q->typed_sync_folder);
    EXPECT_EQ(q->typed_sync_folder->message, "There is no folder at " + (home.home() / "nowhere").string() + ".");
    EXPECT_TRUE(q->settings.sync_folder.empty());

    // After each wrong path the field keeps the keys, its text selected: what is typed next
    // replaces it, and Enter uses it.
    const auto type = [&](const std::string& text) {
        frames(2);
        imgui.push(gui::Event::text_event(text));
        frames(2);
        key(GLFW_KEY_ENTER);
    };
    type("relative/Sync");
    EXPECT_EQ(q->typed_sync_folder->message, "Type the folder's full path, starting with / (or ~ for your home folder).");

    type(synced.string() + " ");
    EXPECT_FALSE(q->typed_sync_folder);
    EXPECT_EQ(q->settings.sync_folder, synced.string());
    EXPECT_EQ(saved().settings.sync_folder, synced.string());
    // Written at once into the new folder, not at the worker's next minute.
    EXPECT_TRUE(testing_support::eventually(
        [&] { return std::filesystem::exists(synced / "Quillmesh" / ("mac-" + q->mac_id + ".json")); }));
}

