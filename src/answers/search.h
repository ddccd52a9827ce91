#pragma once
// Which of an agent's conversation files a message sent from a tab went to: where the agent went
// on after /clear, /new or /resume, which start or take up another file than the one followed.
#include <compare>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answers/answers.h"

namespace answers {

struct Search {
    Agent agent = Agent::Claude;
    std::string project_folder;      // the tab's project folder
    std::string text;                // the message as sent from the tab; may be a command ("/clear")
    std::uint64_t sent_ms = 0;       // when it was sent, ms since the epoch
    std::vector<std::string> known;  // session ids never to be returned (the tabs' own, the one followed)
    // The session the tab named with "/resume <id>": only its file may record the message.
    std::string named = {};
    auto operator<=>(const Search&) const = default;
};

// Whether a message recorded is the one sent: the same words (white space aside), or one within
// the other when the shorter has at least kWithinChars characters (the agent adds attachments
// around what was typed).
bool same_message(std::string_view sent, std::string_view recorded);
inline constexpr std::size_t kWithinChars = 16;

// The agent's clock and the file system's differ a little from ours.
inline constexpr std::uint64_t kSlackMs = 2'000;
// A message shows in the file it went to within moments of its sending; the same words written
// later are another's (an agent outside the program, a message queued behind work).
inline constexpr std::uint64_t kMomentMs = 10'000;

// A message or a command written in a conversation file: what a search looks for.
struct Said {
    Event::Kind kind = Event::Kind::Sent;  // Sent or Command
    std::uint64_t at_ms = 0;               // when written; by the file's time for an entry without one
    std::string text;
};

// Whether a file records the search's message, by the first message or command it holds and
// those said of late. A command ("/clear"; claude records /new and /reset as it) is where the
// agent went only in a new file that begins with it, written no earlier than kSlackMs before it
// was sent; one in the middle of a file is an old one, or another's. A message is a Sent entry of
// the same message written within [sent - kSlackMs, sent + kMomentMs], whatever it begins with
// (a path typed goes to the agent as a message). A search that names its session is matched as a
// message only.
bool records(const Search& search, const std::optional<Said>& first, const std::deque<Said>& said);

}  // namespace answers
