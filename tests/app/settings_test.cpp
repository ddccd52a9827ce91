/*
 * Checks the settings reader and writer. A file may be an object keyed by name or an array in
 * field order. The reader skips unknown keys but rejects wrong types, unknown or wrongly cased
 * theme names, duplicate keys, numbers that do not fit their field, and arrays longer than the
 * field list. Numbers that fit but lie past a slider's end are read as that end, and another
 * machine's map goes through the same rules via read_settings. The writer's floats are checked for
 * shortest form and for never being written as a non-finite value, and the shared-settings bytes
 * are compared with a golden string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/record_io.h"
#include "app/save_file.h"
#include "app/settings.h"

using app::Settings;

namespace {

// Returns nullopt when read_text rejects the text, which is how each failing case is recognised.
std::optional<Settings> read(const std::string& text) { return app::record::read_text<Settings>(text); }

// The positional form of the defaults, with `extra` more values.
std::string positional(int extra) {
    // Built from to_json of the defaults in key order, so positional(0) holds exactly one value
    // per field and positional(1) holds one too many.
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    const nlohmann::ordered_json defaults = app::record::to_json(Settings{});
    for (const auto& [key, value] : defaults.items()) values.push_back(value);
    for (int i = 0; i < extra; ++i) values.push_back(false);
    return values.dump();
}

}  // namespace

// Unknown keys such as window and colour are skipped even when null, but every known key must hold
// its own type. A theme is a case-sensitive known name, or an object with that name as its only
// key. max_minutes must be a whole number from 0 to 4294967295 before it is clamped to 60, and
// diff_palette from 0 to 255 before it is clamped to 3. ui_size 1e39, which is past the largest
// float, comes back as the default 13.
TEST(SettingsReader, AcceptsAndRejects) {
    struct Case {
        std::string text;
        std::function<void(const Settings&)> check;  // empty: must fail
    } cases[] = {
        {"{}", [](const Settings& s) { EXPECT_EQ(s, Settings{}); }},
        {R"({"window":{"w":1},"colour":null})", [](const Settings& s) { EXPECT_EQ(s, Settings{}); }},
        {R"({"ui_size":15})",
         [](const Settings& s) {
             // Only ui_size differs from the defaults, so comparing whole records also shows that
             // nothing else was changed.
             Settings want;
             want.ui_size = 15.0f;
             EXPECT_EQ(s, want);
         }},
        {R"({"voice_speed":1})", [](const Settings& s) { EXPECT_EQ(s.voice_speed, 1.0f); }},
        {R"({"ui_size":1e39})", [](const Settings& s) { EXPECT_EQ(s.ui_size, 13.0f); }},
        {R"({"theme":"Doors98"})", [](const Settings& s) { EXPECT_EQ(s.theme, theme::ThemeName::Doors98); }},
        {R"({"theme":{"Doors98":null}})", [](const Settings& s) { EXPECT_EQ(s.theme, theme::ThemeName::Doors98); }},
        {R"({"theme":"doors98"})", nullptr},
        {R"({"sync_folder":"/home/ada/Sync"})", [](const Settings& s) { EXPECT_EQ(s.sync_folder, "/home/ada/Sync"); }},
        {R"({"sync_folder":1})", nullptr},
        {R"({"theme":"Midnight"})", nullptr},
        {R"({"theme":null})", nullptr},
        {R"({"max_minutes":4294967295})", [](const Settings& s) { EXPECT_EQ(s.max_minutes, 60u); }},
        {R"({"max_minutes":4294967296})", nullptr},
        {R"({"max_minutes":10.5})", nullptr},
        {R"({"max_minutes":-1})", nullptr},
        {R"({"diff_palette":255})", [](const Settings& s) { EXPECT_EQ(s.diff_palette, 3); }},
        {R"({"diff_palette":256})", nullptr},
        {R"({"resume":null})", nullptr},
        {R"({"resume":"true"})", nullptr},
        {R"({"resume":1})", nullptr},
        {R"({"claude_cmd":1})", nullptr},
        {R"({"ui_size":"13"})", nullptr},
        {R"({"notify":true,"notify":false})", nullptr},
        {R"(["Purple", 14])",
         [](const Settings& s) {
             // The array's first value is read as the theme and its second as the text size,
             // following the positional order of the fields.
             Settings want;
             want.theme = theme::ThemeName::Purple;
             want.ui_size = 14.0f;
             EXPECT_EQ(s, want);
         }},
        {"[]", [](const Settings& s) { EXPECT_EQ(s, Settings{}); }},
        {positional(0), [](const Settings& s) { EXPECT_EQ(s, Settings{}); }},
        {positional(1), nullptr},
        {"7", nullptr},
    };
    for (const auto& c : cases) {
        auto s = read(c.text);
        if (!c.check) {
            EXPECT_FALSE(s) << "accepted: " << c.text;
            continue;
        }
        // ASSERT stops an accepted case before check can dereference an empty result.
        ASSERT_TRUE(s) << c.text;
        c.check(*s);
    }
}

// A number the settings window could not have set is read as the nearest end of its slider (a
// hand-edited file, another machine's map): a text size of a billion points would draw nothing.
TEST(SettingsReader, NumbersBeyondTheirSlidersAreTakenAtTheNearestEnd) {
    struct Case {
        const char* text;
        std::function<double(const Settings&)> value;
        double want;
    } cases[] = {
        {R"({"ui_size":1e9})", [](const Settings& s) { return s.ui_size; }, 17},
        {R"({"ui_size":-4})", [](const Settings& s) { return s.ui_size; }, 11},
        {R"({"ui_size":16.5})", [](const Settings& s) { return s.ui_size; }, 16.5},
        {R"({"term_size":1e9})", [](const Settings& s) { return s.term_size; }, 24},
        {R"({"term_size":3e38})", [](const Settings& s) { return s.term_size; }, 24},
        {R"({"term_size":0})", [](const Settings& s) { return s.term_size; }, 9},
        {R"({"term_size":9.5})", [](const Settings& s) { return s.term_size; }, 9.5},
        {R"({"voice_speed":40})", [](const Settings& s) { return s.voice_speed; }, 1.5},
        {R"({"voice_speed":0})", [](const Settings& s) { return s.voice_speed; }, 0.25},
        {R"({"max_minutes":0})", [](const Settings& s) { return s.max_minutes; }, 1},
        {R"({"max_minutes":1000000})", [](const Settings& s) { return s.max_minutes; }, 60},
        {R"({"max_minutes":45})", [](const Settings& s) { return s.max_minutes; }, 45},
        {R"({"diff_palette":4})", [](const Settings& s) { return s.diff_palette; }, 3},
        {R"({"diff_palette":2})", [](const Settings& s) { return s.diff_palette; }, 2},
    };
    for (const auto& c : cases) {
        auto s = read(c.text);
        ASSERT_TRUE(s) << c.text;
        // The clamped values are the slider ends: ui_size 11 to 17, term_size 9 to 24, voice_speed
        // 0.25 to 1.5, max_minutes 1 to 60 and diff_palette 0 to 3.
        EXPECT_EQ(c.value(*s), c.want) << c.text;
        // Another machine's map goes through the same reading.
        auto taken = app::read_settings(nlohmann::json::parse(c.text));
        ASSERT_TRUE(taken) << c.text;
        EXPECT_EQ(*taken, *s) << c.text;
        // What is written is what was read.
        EXPECT_EQ(read(app::record::write_pretty(*s)), s) << c.text;
    }
}

TEST(SettingsDefaults, TheOnesEasyToGetWrong) {
    // The reader gives a default Settings for {} and [], so these are also the values an empty
    // file produces.
    Settings s;
    EXPECT_FALSE(s.taskbar);
    EXPECT_FALSE(s.full_duplex);
    EXPECT_TRUE(s.remote_control && s.doors_boot && s.workers_enabled);
    EXPECT_EQ(s.language, "Hebrew");
    EXPECT_EQ(s.diff_palette, 0);
}

TEST(SettingsWriter, FloatsInShortestFormAndNeverNotFinite) {
    Settings s;
    s.ui_size = 13.5f;
    s.term_size = 13.0f;
    s.voice_speed = 1.05f;
    // Whole numbers keep a trailing .0, and 1.05f is written as 1.05, the shortest text that reads
    // back to the same float, so the round trip compares equal.
    std::string text = app::record::write_pretty(s);
    EXPECT_NE(text.find("\"ui_size\": 13.5,"), std::string::npos);
    EXPECT_NE(text.find("\"term_size\": 13.0,"), std::string::npos);
    EXPECT_NE(text.find("\"voice_speed\": 1.05,"), std::string::npos);
    EXPECT_EQ(read(text), s);

    // serialize widens the 32-bit value.
    EXPECT_EQ(s.serialize().at("voice_speed").dump(), "1.0499999523162842");

    // Non-finite floats are written as the default 13.0 rather than null, so the file stays
    // readable and both fields read back as 13.
    s.ui_size = NAN;
    s.term_size = -INFINITY;
    text = app::record::write_pretty(s);
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    auto back = read(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ui_size, 13.0f);
    EXPECT_EQ(back->term_size, 13.0f);
    EXPECT_EQ(s.serialize().at("ui_size"), 13.0);
}

TEST(SharedSettings, DefaultBytesAndWhatChangesThem) {
    // The keys are sorted and the text is compact. keep_awake and claude_cmd are not in it, so
    // changing them leaves the bytes unchanged, while changing notify does change them.
    const std::string golden =
        R"({"auto_resume":true,"codex_effort":"","codex_model":"","default_effort":"","default_model":"",)"
        R"("finish_note":true,"finish_sound":true,"finish_sound_name":"Soft bell","language":"Hebrew",)"
        R"("max_minutes":10,"model":"gpt-realtime-mini","notify":true,"open_with":"auto","resume":true,)"
        R"("term_size":13.0,"theme":"Dark","ui_size":13.0,"voice":"alloy","voice_speed":1.0})";
    ASSERT_EQ(golden.size(), 358u);
    Settings s;
    EXPECT_EQ(app::shared_settings_json(s), golden);

    s.keep_awake = false;
    s.claude_cmd = "/opt/claude";
    EXPECT_EQ(app::shared_settings_json(s), golden);
    s.notify = false;
    EXPECT_NE(app::shared_settings_json(s), golden);
}

TEST(SharedSettings, TakingOverAnotherMachinesMap) {
    // What the sync step does: this machine's map with the shared keys of the other's, read back.
    Settings mine;
    mine.keep_awake = false;
    nlohmann::json map = mine.serialize();
    // This is the widened double that serialize produces; reading it narrows it back to exactly
    // 1.05f.
    map["voice_speed"] = 1.0499999523162842;
    map["theme"] = "Sky";
    auto taken = app::read_settings(map);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->voice_speed, 1.05f);
    EXPECT_EQ(taken->theme, theme::ThemeName::Sky);
    // keep_awake is not a shared key, so this machine's own value survives the takeover.
    EXPECT_FALSE(taken->keep_awake);

    // One field of the wrong type makes the whole map fail instead of being skipped.
    map["ui_size"] = "13";
    EXPECT_FALSE(app::read_settings(map));
}
