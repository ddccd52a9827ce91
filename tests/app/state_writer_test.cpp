// The state file writer: its exact layout, and that whatever it writes reads back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/save_file.h"
#include "support/temp_home.h"

namespace {

// The state whose written text must equal the golden file byte for byte. The first title mixes
// Hebrew, a quoted word, a newline and a tab so escaping shows in the layout. The shell tab's
// parent is the first tab's id 4, and board order lists both tab ids.
app::SaveFile small_state() {
    app::SaveFile f;
    app::ProjectSave p;
    p.name = "my-website";
    p.path = "/home/ada/my-website";
    p.active_tab = 1;
    p.color = 2;
    p.pinned = true;
    p.board.cards.push_back({4, 0.0f, 520.5f, 760.0f, 480.0f});
    p.board.order = {4, 9};
    app::TabSave claude;
    claude.id = 4;
    claude.title = "תקן \"quotes\"\n\ttab";
    claude.custom_title = true;
    claude.session_id = "0b5a8f5e-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
    claude.limit_reset_ms = 1765755900000;
    claude.continued_reset_ms = 1765755900000;
    claude.limit_shown = "you've hit your 5-hour limit \u00b7 resets 12:45am";
    app::TabSave shell;
    shell.id = 9;
    shell.title = "Terminal 1";
    shell.kind = app::TabKind::Shell;
    shell.compose = false;
    shell.parent = 4;
    shell.role = "QA";
    p.tabs = {claude, shell};
    f.projects.push_back(p);
    f.settings.ui_size = 13.5f;
    f.settings.voice_speed = 1.05f;
    f.settings.last_version = "0.1.0";
    f.next_id = 10;
    f.rows = app::RowSize::Small;
    f.icons["/home/ada/my-website"] = "/home/ada/icon.png";
    f.mac_id = "3f1c9a2e-8d4b-4c7a-9e1f-2b3c4d5e6f70";
    f.settings_ms = 1700000000000;
    f.icloud_hidden = {"~/old"};
    return f;
}

// Text that exercises escaping: quotes, backslashes, control characters, Hebrew, emoji.
std::string random_text(std::mt19937_64& rng) {
    // The pieces include quote, backslash, slash, the control bytes 0x01 and 0x1f, multi-byte
    // letters, JSON punctuation and the word null, all of which must stay inside a written string.
    static const std::vector<std::string> pieces = {"a",    "Z", "7", " ", "\"", "\\", "/", "\n", "\t", "\x01",
                                                    "\x1f", "א", "ש", "✻", "😀",  "é",  "{", "}",  "[",  "null"};
    std::string out;
    // Joins 0 to 11 pieces, so an empty string is one of the outcomes.
    for (int n = int(rng() % 12); n > 0; --n) out += pieces[rng() % pieces.size()];
    return out;
}

// A number as a board place holds it: within a million of the origin.
float random_float(std::mt19937_64& rng) {
    // Four shapes of value: integers in [-2000, 1999], sevenths up to about 14285.6, values below
    // a million scaled down by a power of two up to 2^-30, and negative zero. Sevenths have no
    // short decimal form, so the writer must print enough digits for the float to read back equal.
    switch (rng() % 4) {
        case 0:
            return float(std::int64_t(rng() % 4000) - 2000);
        case 1:
            return float(rng() % 100000) / 7.0f;
        case 2:
            return std::ldexp(float(rng() % 1000000), -int(rng() % 31));
        default:
            return -0.0f;
    }
}

// A card's width or height from `least`, no larger than a card gets.
float random_size(std::mt19937_64& rng, float least) { return least + float(rng() % 60000) / 7.0f; }

// Argument values are drawn before the coin flip, so the generator advances the same way whichever
// side comes up.
template <class T>
std::optional<T> maybe(std::mt19937_64& rng, T value) {
    return rng() % 2 ? std::optional<T>(value) : std::nullopt;
}

// Builds 0 to 3 projects of 0 to 4 tabs each, with every board value kept where loading leaves it
// unchanged. Otherwise sanitising would change what was written and the round trip would fail.
app::SaveFile random_state(std::mt19937_64& rng) {
    app::SaveFile f;
    for (int pi = int(rng() % 4); pi > 0; --pi) {
        app::ProjectSave p;
        p.name = random_text(rng);
        p.path = "/" + random_text(rng);
        for (int ti = int(rng() % 5); ti > 0; --ti) {
            app::TabSave t;
            t.id = rng();
            t.title = random_text(rng);
            t.kind = app::TabKind(rng() % 3);
            t.custom_title = rng() % 2;
            t.session_id = maybe(rng, random_text(rng));
            t.rtl = rng() % 2;
            t.compose = rng() % 2;
            t.fork_of = maybe(rng, random_text(rng));
            t.parent = maybe(rng, std::uint64_t(rng()));
            t.first_prompt = maybe(rng, random_text(rng));
            t.role = maybe(rng, random_text(rng));
            t.transcript = rng() % 2;
            t.limit_waiting = rng() % 2;
            t.limit_reset_ms = rng();
            t.continued_reset_ms = rng();
            t.limit_shown = random_text(rng);
            p.tabs.push_back(t);
        }
        // active_tab takes any 64-bit value with no tie to the tab count, so the round trip shows
        // the reader does not clamp it.
        p.active_tab = rng();
        p.grid = rng() % 2;
        p.color = maybe(rng, std::uint8_t(rng()));
        p.canvas = rng() % 2;
        p.board.pan = {random_float(rng), random_float(rng)};
        // 0.2 plus k/1000 for k below 1400 gives 0.2 to 1.599, inside the [0.2, 1.6] range loading
        // keeps.
        p.board.zoom = 0.2f + float(rng() % 1400) / 1000.0f;
        p.board.cards.push_back({rng(), random_float(rng), random_float(rng), random_size(rng, app::board::kCardMinW),
                                 random_size(rng, app::board::kCardMinH)});
        p.board.subs.push_back({random_text(rng), random_float(rng), random_float(rng), 460, 340});
        p.board.hidden_convs = {random_text(rng)};
        p.board.running_only = rng() % 2;
        f.projects.push_back(p);
    }
    f.active = rng();
    f.settings.theme = theme::ThemeName(rng() % 9);
    // Numbers within the ranges the settings window offers, as the program holds them.
    f.settings.ui_size = 11 + float(rng() % 60) / 10;
    // Speed runs from 0.25 to 1.50; ui_size above runs from 11.0 to 16.9.
    f.settings.voice_speed = 0.25f + float(rng() % 126) / 100;
    f.settings.max_minutes = std::uint32_t(1 + rng() % 60);
    f.settings.diff_palette = std::uint8_t(rng() % 4);
    f.settings.claude_args = random_text(rng);
    f.settings.taskbar = rng() % 2;
    f.next_id = rng();
    f.rows = app::RowSize(rng() % 3);
    f.icons[random_text(rng)] = random_text(rng);
    f.mac_id = random_text(rng);
    f.settings_ms = rng();
    f.icloud_hidden = {random_text(rng), random_text(rng)};
    return f;
}

}  // namespace

TEST(StateWriter, MatchesTheGoldenLayout) {
    std::string golden =
        testing_support::read_file(std::string(QUILLMESH_SOURCE_DIR) + "/tests/app/golden/state_small.json");
    // An empty read means the golden file was not found, so the test stops before comparing
    // against nothing.
    ASSERT_FALSE(golden.empty());
    std::string written = app::write_state(small_state());
    EXPECT_EQ(written, golden);
    // The written text ends at its closing brace, with no trailing newline.
    EXPECT_NE(written.back(), '\n');
    EXPECT_EQ(app::read_state(written), small_state());
}

TEST(StateWriter, GeneratedStatesReadBackTheSame) {
    // A fixed seed makes all 300 states the same on every run, so a failure repeats.
    std::mt19937_64 rng(20261212);
    for (int i = 0; i < 300; ++i) {
        app::SaveFile f = random_state(rng);
        std::string text = app::write_state(f);
        std::string error;
        auto back = app::read_state(text, &error);
        // On failure the reader's error and the whole written text are printed.
        ASSERT_TRUE(back) << error << "\n" << text;
        ASSERT_EQ(*back, f) << text;
    }
}

// Floats that are not finite and a byte that is not valid UTF-8 would be refused by the reader, so
// the writer must put something readable in their place.
TEST(StateWriter, NeverWritesWhatItCannotRead) {
    app::SaveFile f = small_state();
    f.settings.term_size = NAN;
    f.projects[0].board.zoom = INFINITY;
    f.projects[0].board.pan = {NAN, 3};
    f.projects[0].board.cards[0].w = -INFINITY;
    f.projects[0].tabs[0].title = "bad \xff byte";
    std::string text = app::write_state(f);
    auto back = app::read_state(text);
    ASSERT_TRUE(back) << text;
    // A NaN terminal size reads back as 13.
    EXPECT_EQ(back->settings.term_size, 13.0f);
    EXPECT_EQ(back->projects[0].board.cards[0].w, app::board::kCardMinW);  // written as 0
    // The invalid 0xFF byte is replaced with U+FFFD on writing.
    EXPECT_EQ(back->projects[0].tabs[0].title, "bad \uFFFD byte");
}
