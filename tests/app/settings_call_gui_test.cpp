// The Voice call page over whole frames: its rows change the settings and save them, and the
// masked key field stores what is typed in the keyring, never in a file, and forgets it.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/voice_key.h"
#include "settings_frames.h"
#include "support/eventually.h"

namespace {

using app::KeyPress;
using settings_test::SettingsWindow;
namespace fs = std::filesystem;

// The last four characters, "1234", are all of the key that a message may show. The test checks
// that the middle "abcdefghijklmnop" appears in no message.
const char* kKey = "sk-proj-abcdefghijklmnop1234";  // 28 bytes
// The masked form keeps the first three characters and the last four: "sk-" and "1234" here.
const std::string kSaved = "Saved in your computer's keyring (sk-…1234).";
const std::string kNotAKey = "That doesn't look like an OpenAI key (it starts with sk-).";
// The limit is 20 characters: a 19-byte key is refused and a 20-byte key is saved.
const std::string kTooShort =
    "That key is too short: an OpenAI key has at least 20 characters. Copy the whole key and paste it here.";
const std::string kSpaced =
    "That key has a space or a line break in it, and an OpenAI key has none. Copy the key again and paste it here.";

// One press, with its setup (field text, clipboard text, an error the fake keyring should return)
// and what must follow. An empty message means the row expects none.
struct Row {
    const char* name;
    KeyPress press;
    std::string field;
    std::string clipboard;
    std::optional<std::string> store_failure;
    // Then:
    std::optional<std::string> message;
    bool ok;
    std::optional<std::string> stored;  // in the keyring afterwards (it held "sk-old-key-0000000000")
    bool field_emptied;
};

// Puts an in-memory keyring in place before the page opens, so no press reaches the computer's own
// keyring.
class CallPage : public SettingsWindow {
protected:
    std::shared_ptr<platform::MemorySecretStore> keyring = std::make_shared<platform::MemorySecretStore>();
    void SetUp() override {
        q->action_services.secrets = keyring;
        open(app::SettingsPage::VoiceCall);
    }
};

// The key row's presses as one table: what the field, the clipboard and the keyring make of
// each, and what the row says. The key is never shown whole.
TEST_F(CallPage, KeyRowPresses) {
    // Stored again before every row, so each row starts from the same old key and can show whether
    // it was replaced.
    const std::string old = "sk-old-key-0000000000";
    // Spaces, line breaks and a tab on both ends. Trimming must recover exactly kKey.
    const std::string padded = std::string("  \n") + kKey + "\t\n";
    Row rows[] = {
        {"save trims the field", KeyPress::Save, padded, "", std::nullopt, kSaved, true, kKey, true},
        {"enter saves too", KeyPress::Enter, kKey, "", std::nullopt, kSaved, true, kKey, true},
        {"save with an empty field does nothing", KeyPress::Save, "  ", "", std::nullopt, std::nullopt, false, old,
         false},
        {"paste trims the clipboard", KeyPress::Paste, "typed", padded, std::nullopt, kSaved, true, kKey, true},
        {"paste of an empty clipboard", KeyPress::Paste, "typed", " \n", std::nullopt,
         "The clipboard is empty. Copy your key first.", false, old, false},
        {"19 bytes is too short", KeyPress::Save, "sk-0123456789abcdef", "", std::nullopt, kTooShort, false, old, true},
        {"20 bytes is enough", KeyPress::Save, "sk-0123456789abcdefg", "", std::nullopt,
         "Saved in your computer's keyring (sk-…defg).", true, "sk-0123456789abcdefg", true},
        {"a space inside", KeyPress::Save, "sk-0123456789 abcdefgh", "", std::nullopt, kSpaced, false, old, true},
        {"a no-break space inside", KeyPress::Save, "sk-0123456789\u00a0abcdefgh", "", std::nullopt, kSpaced, false,
         old, true},
        {"short and spaced", KeyPress::Save, "sk-01 23", "", std::nullopt, kSpaced, false, old, true},
        {"another prefix", KeyPress::Save, "pk-0123456789abcdefghij", "", std::nullopt, kNotAKey, false, old, true},
        {"another prefix, short", KeyPress::Save, "pk-0", "", std::nullopt, kNotAKey, false, old, true},
        {"the keyring refuses", KeyPress::Save, kKey, "", "Cannot autolaunch D-Bus without X11 $DISPLAY",
         "Could not save: Cannot autolaunch D-Bus without X11 $DISPLAY", false, old, true},
        {"remove", KeyPress::Remove, "typed", "", std::nullopt, "Key removed.", true, std::nullopt, false},
        {"remove that fails says so", KeyPress::Remove, "", "", "The name is not activatable",
         "Could not remove the key: The name is not activatable", false, old, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        keyring->put(app::kKeyService, app::kKeyAccount, old);
        keyring->failure = r.store_failure;
        // Clearing the message lets the wait below tell this row's message from the previous
        // row's.
        q->voice_key_message.reset();
        q->voice_key_text = r.field;
        app.window.clipboard = r.clipboard;
        // One frame draws the new field and clipboard values before the press.
        frames(1);
        switch (r.press) {
            case KeyPress::Remove:
                // The Key row's buttons are picked by index: 0 is Remove, 1 is Paste, 2 is Save.
                click_control("Key", "button", 0);
                break;
            case KeyPress::Paste:
                click_control("Key", "button", 1);
                break;
            case KeyPress::Save:
                click_control("Key", "button", 2);
                break;
            case KeyPress::Enter:
                click_control("Key", "field");
                this->key(GLFW_KEY_ENTER);
                break;
        }
        // Draws frames until a message appears, because the result can take several frames. It
        // returns at once when the row expects no message.
        ASSERT_TRUE(testing_support::eventually([&] {
            frames(1);
            return q->voice_key_message.has_value() || !r.message;
        }));
        EXPECT_EQ(q->voice_key_message, r.message);
        if (r.message) {
            EXPECT_EQ(q->voice_key_ok, r.ok);
        }
        EXPECT_EQ(keyring->read(app::kKeyService, app::kKeyAccount), r.stored);
        // The field ends empty when the row empties it or when it started empty. Failed checks
        // empty it too, while an empty clipboard leaves it alone.
        EXPECT_EQ(q->voice_key_text.empty(), r.field_emptied || r.field.empty());
        if (q->voice_key_message) {
            // Whatever the message says, the middle of the key never appears in it.
            EXPECT_EQ(q->voice_key_message->find("abcdefghijklmnop"), std::string::npos);
        }
    }
}

// "Remove" with nothing in the keyring says so, rather than that a key was removed.
TEST_F(CallPage, RemoveWithNoKeyStoredSaysThereWasNone) {
    // The keyring starts empty here, so Remove finds nothing to delete.
    click_control("Key", "button", 0);
    ASSERT_TRUE(testing_support::eventually([&] {
        frames(1);
        return q->voice_key_message.has_value();
    }));
    EXPECT_EQ(q->voice_key_message, "No key was stored in your computer's keyring, so there was nothing to remove.");
    // Finding nothing to remove still counts as a success.
    EXPECT_TRUE(q->voice_key_ok);
}

TEST_F(CallPage, RowsChangeAndSaveTheSettings) {
    // The chosen model first; "Realtime" is drawn rightmost.
    ASSERT_EQ(q->settings.model, "gpt-realtime-mini");
    // Options are picked by index in drawn order. Index 0 switches away from the default
    // gpt-realtime-mini.
    click_control("Model", "option", 0);
    EXPECT_EQ(q->settings.model, "gpt-realtime");
    pick("Voice", "coral");
    EXPECT_EQ(q->settings.voice, "coral");
    // Each switch flips its setting: headphones turns full_duplex on, and echo cancelling is
    // turned off.
    click_control("I always use headphones", "switch");
    click_control("Echo cancelling on speakers", "switch");
    EXPECT_TRUE(q->settings.full_duplex);
    EXPECT_FALSE(q->settings.echo_cancel);

    const app::SaveFile s = saved();
    EXPECT_EQ(s.settings.model, "gpt-realtime");
    EXPECT_EQ(s.settings.voice, "coral");
    EXPECT_TRUE(s.settings.full_duplex);
    EXPECT_FALSE(s.settings.echo_cancel);
}

TEST_F(CallPage, ATypedKeyGoesToTheKeyringOnly) {
    const std::string key = "sk-typed-key-abcdefghij9876";
    click_control("Key", "field");
    // The key is typed as text after the field is focused. Two frames let the field take it in.
    imgui.push(gui::Event::text_event(key));
    frames(2);
    this->key(GLFW_KEY_ENTER);
    ASSERT_TRUE(testing_support::eventually([&] {
        frames(1);
        return q->voice_key_message.has_value();
    }));
    EXPECT_EQ(*q->voice_key_message, "Saved in your computer's keyring (sk-…9876).");
    EXPECT_EQ(keyring->read(app::kKeyService, app::kKeyAccount), key);
    EXPECT_TRUE(q->voice_key_text.empty());

    // Nothing the program wrote holds the key.
    q->wait_for_saves();
    // Reads every regular file under the temporary home, state.json included, and looks for part
    // of the key in each.
    for (const auto& e : fs::recursive_directory_iterator(home.root())) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find("typed-key"), std::string::npos) << e.path();
    }

    // Closing the window forgets the message.
    this->key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(q->settings_open);
    EXPECT_FALSE(q->voice_key_message);
}

}  // namespace
