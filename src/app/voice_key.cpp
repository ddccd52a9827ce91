/*
 * Turns a press in the key row into a candidate to store, a message, or a removal; judges whether
 * a candidate looks like a key; and words the keyring's answers. key_press only picks the text,
 * and key_problem is what refuses a malformed one. The saved and removed messages are built after
 * the keyring has replied. wipe zeroes a string's bytes before emptying it.
 */
#include "app/voice_key.h"

#include <algorithm>

#include "platform/wording.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// Built once at static initialisation from the platform's wording, as "<machine word>'s <keyring
// name>".
const std::string kKeyring = std::string(platform::kMachineWord) + "'s " + std::string(platform::kKeyringName);

}  // namespace

KeyStep key_press(KeyPress press, std::string_view field, const std::optional<std::string>& clipboard,
                  std::string_view clipboard_error) {
    KeyStep step;
    switch (press) {
        case KeyPress::Remove:
            step.remove = true;
            break;
        case KeyPress::Paste: {
            if (!clipboard) {
                step.message = KeyMessage{"Could not read the clipboard: " + std::string(clipboard_error), false};
                break;
            }
            // Repaired to valid UTF-8 and trimmed, so a trailing line break from copying is
            // dropped. White space inside the key is kept, so that key_problem refuses it.
            const std::string valid = utf8_text::to_valid(*clipboard);
            const std::string_view text = utf8_text::trim(valid);
            if (text.empty())
                step.message = KeyMessage{"The clipboard is empty. Copy your key first.", false};
            else
                step.candidate = std::string(text);
            break;
        }
        case KeyPress::Save:
        case KeyPress::Enter:
            // A field that is empty or all white space gives an empty step: no candidate, no
            // message, no removal.
            if (std::string_view text = utf8_text::trim(field); !text.empty()) step.candidate = std::string(text);
            break;
    }
    return step;
}

std::optional<KeyMessage> key_problem(std::string_view candidate) {
    // The checks run in order (prefix, white space, length), and only the first failure is
    // reported.
    if (!candidate.starts_with(kKeyPrefix))
        return KeyMessage{"That doesn't look like an OpenAI key (it starts with " + std::string(kKeyPrefix) + ").",
                          false};
    bool spaced = false;
    for (std::size_t i = 0; i < candidate.size() && !spaced;)
        spaced = utf8_text::is_white_space(utf8_text::next(candidate, i));
    if (spaced)
        return KeyMessage{"That key has a space or a line break in it, and an OpenAI key has none. Copy the key again "
                          "and paste it here.",
                          false};
    // Counted in bytes. For example, "sk-" followed by 16 characters is 19 bytes and is refused.
    if (candidate.size() < kKeyLeast)
        return KeyMessage{"That key is too short: an OpenAI key has at least " + std::to_string(kKeyLeast) +
                              " characters. Copy the whole key and paste it here.",
                          false};
    return std::nullopt;
}

KeyMessage saved_message(std::string_view key, const std::optional<std::string>& error) {
    if (error) return {"Could not save: " + *error, false};
    // Shows only the prefix and the last four characters, as in "(sk-…wxyz)".
    return {"Saved in your " + kKeyring + " (" + std::string(kKeyPrefix) + "…" +
                std::string(utf8_text::last_chars(key, 4)) + ").",
            true};
}

KeyMessage removed_message(const std::optional<std::string>& error, bool found) {
    if (error) return {"Could not remove the key: " + *error, false};
    // Finding nothing to remove still counts as success.
    if (!found) return {"No key was stored in your " + kKeyring + ", so there was nothing to remove.", true};
    return {"Key removed.", true};
}

void wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    // Keeps the compiler from dropping the fill as a dead store.
    asm volatile("" : : "r"(text.data()) : "memory");
    // The fill runs before clear, because clear alone leaves the old bytes in the buffer.
    text.clear();
}

}  // namespace app
