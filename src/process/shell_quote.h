#pragma once
// Text put into a shell: arguments of the agents' command lines, and file paths typed into a
// terminal when files are dropped on it.
#include <string>
#include <string_view>

namespace app {

// One shell word in single quotes ("'" written as '\''). Meant for command lines the shell
// parses whole; never typed key by key.
std::string shell_quote(std::string_view text);

// shell_quote for a word the program reads as an operand: text from outside that begins with
// "-" gets one leading space, so the agent never reads it as an option.
std::string shell_quote_operand(std::string_view text);

// A path typed into an interactive shell: shell-special characters backslash-escaped. A path
// holding a control character or bytes that are not UTF-8 is written as one $'…' word with
// those bytes as \xHH, since a raw line feed, tab or escape would be acted on as a key. A
// leading "-" becomes "./-" and a leading "~" is escaped, so the word stays the same file.
std::string shell_escape_path(std::string_view path);

// Whether the user's own Claude arguments already choose the conversation: a whole word (split at
// Unicode white space) among -r, -c, --continue, --session-id, --resume, or --session-id=… or
// --resume=…. Then the user's choice alone picks it. --fork-session picks none: it forks the one
// resumed.
bool user_picks_session(std::string_view claude_args);

}  // namespace app
