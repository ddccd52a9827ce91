#pragma once
// Text from outside (the clipboard, a dropped path, a model's summary) typed into a program.
#include <string>
#include <string_view>

namespace term {

// Line ends become LF, and nothing in the text can end a bracketed paste early or act as a key:
// the paste markers ESC[200~ and ESC[201~ and every control character but LF and tab (C0, DEL,
// C1) are removed. Invalid UTF-8 becomes U+FFFD.
std::string sanitize_pasted(std::string_view text);

// What a paste writes: the text between the paste markers when the program asked for bracketed
// paste, else the text with each LF as CR (Enter).
std::string paste_bytes(std::string_view text, bool bracketed);

// Bracketed whatever the mode: text placed in the program's input without pressing Enter.
std::string stage_bytes(std::string_view text);

}  // namespace term
