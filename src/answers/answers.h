#pragma once
// What an agent answered, read from its own conversation file: the entries that say something was
// sent to it, that it answered, or that its answer was a usage limit. The agent writes each
// answer there as it gives it, so a limit read here is its own, whatever its screen shows (a
// quote of one in a tool's output, a footer redrawn, an editor on top).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace answers {

enum class Agent { Claude, Codex };

struct Event {
    enum class Kind {
        Sent,          // a message to the agent: the person's, the program's, a typed "continue"
        OwnContinue,   // the agent continued by itself after its limit reset
        Answer,        // an answer of the agent's, or part of one (text, a tool call)
        Limit,         // its answer was a usage limit
        Command,       // a command of the agent's own (/clear, /model): it never reaches the model
    };
    Kind kind = Kind::Answer;
    std::uint64_t at_ms = 0;     // when it was written, ms since the epoch; 0 when not given
    std::string text = {};       // Sent: the message; Limit: the message the agent showed;
                                 // Command: the command as typed ("/clear", then its arguments)
    std::uint64_t reset_ms = 0;  // Limit: when the agent recorded it resets; 0 when it did not
    // Where its line starts in the file (bytes): two entries of one file without a time are told
    // apart by it. It stays for the same file; one replaced or cut short counts anew.
    std::uint64_t place = 0;
    bool operator==(const Event&) const = default;
};

// One line of a Claude conversation file. None for a line that is none of the above: tool output
// (however it reads), a summary, a snapshot, a sub-agent's line, a line that is not JSON.
std::optional<Event> claude_event(std::string_view line);

// A Codex conversation file records the resets of its limits in the token counts before the turn
// ends; the reader keeps the latest.
struct CodexRates {
    std::uint64_t reset_ms = 0;  // the reset of the window nearest its end
};
// One line of a Codex conversation file; a line of rate limits updates `rates`.
std::optional<Event> codex_event(std::string_view line, CodexRates& rates);

// The latest of a conversation, as far as its limit goes.
struct Latest {
    bool answers = false;          // the file records the agent's answers: one was read
    std::optional<Event> limit;    // the newest limit, while nothing answered after it
    // Since the newest limit, the first of each: something sent, the agent's own continue; kept
    // once it is answered.
    std::optional<Event> sent;
    std::optional<Event> own_continue;
    // The newest answer that is not a limit, when it came after the newest limit (or there is none).
    std::optional<Event> answer;
    std::uint64_t last_sent_ms = 0;  // when the newest message sent to the agent was written
    std::uint64_t last_entry_ms = 0;  // when the newest entry of any kind was written
    // The read began inside the file (a large one, or one that grew by more than a read takes):
    // what came before is unknown, not missing.
    bool from_middle = false;
    std::uint64_t first_ms = 0;  // the time of the first entry read that has one; 0 when none had
    bool operator==(const Latest&) const = default;

    void add(const Event& event);
};

}  // namespace answers
