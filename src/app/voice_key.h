#pragma once
// The OpenAI key row of the Voice call page: which text becomes the key to store, whether it
// looks like a key, and what the row says. The key itself is never shown whole.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Where the key is kept in the keyring.
inline constexpr const char* kKeyService = "Quillmesh";
inline constexpr const char* kKeyAccount = "openai-api-key";
// Every OpenAI secret key starts so.
inline constexpr std::string_view kKeyPrefix = "sk-";

// What a press of the row asks for.
enum class KeyPress { Remove, Paste, Save, Enter };

struct KeyMessage {
    std::string text;
    bool ok = false;
};

// Where a press leads before the keyring is asked: a candidate to store, a message, or nothing.
// `clipboard`: the clipboard's text, or none when it could not be read (then `clipboard_error`).
struct KeyStep {
    std::optional<std::string> candidate;
    std::optional<KeyMessage> message;
    bool remove = false;
};
KeyStep key_press(KeyPress press, std::string_view field, const std::optional<std::string>& clipboard,
                  std::string_view clipboard_error = {});

// Every OpenAI secret key is at least this long, in bytes.
inline constexpr std::size_t kKeyLeast = 20;

// The refusal when the candidate does not look like a key, saying what it lacks: the prefix,
// no white space, the length.
std::optional<KeyMessage> key_problem(std::string_view candidate);

// What the row says once the keyring answered a store (its error text or none) or a delete
// (its error text, or whether a key was stored).
KeyMessage saved_message(std::string_view key, const std::optional<std::string>& error);
KeyMessage removed_message(const std::optional<std::string>& error, bool found);

// Overwrites the text's bytes before emptying it, so the key does not linger in freed memory.
void wipe(std::string& text);

}  // namespace app
