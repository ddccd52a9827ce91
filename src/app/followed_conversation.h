#pragma once
// Which of its agent's conversation files a tab follows for what the agent answered: the bound
// one, until the agent surely went on in another: a new file that begins with the command sent
// from the tab (claude's /clear), the file named by "/resume <id>" typed there, or a file that
// records the tab's message within moments of its sending while the followed one took none of the
// agent's entries since. The saved session id stays: a restart resumes the bound conversation.
#include <cstdint>
#include <optional>
#include <string>

#include "app/tab.h"

namespace app {

// The id of the conversation the tab follows now; empty without a bound one.
std::string followed_id(const Tab& tab);
// Whether `file` records a message sent at `sent_ms`: one sent at or after it, or what was read of
// it begins after it (what lies before is unknown, not missing). A read from within the file that
// found no entry with a time knows nothing: the message is not taken as recorded.
bool records_sent(const answers::Latest& file, std::uint64_t sent_ms);
// Whether the followed file misses a message sent from the tab at `now_ms` (the terminals' clock):
// one judged unrecorded, or the last one, not recorded though it had its moment while the file
// took nothing more of the agent's. Its screen then tells what it answered.
bool misses_sent(const Tab& tab, std::uint64_t now_ms);
// Judges the tab's last message against its followed file at `now_ms` (the terminals' clock): one
// the file has not recorded within a moment, and that took none of the agent's entries since, is
// unrecorded until the file records a later one. While the file takes the agent's entries the
// message may wait in its queue: it is judged once they stop. An empty Enter, a menu's choice or
// Esc sends no text and changes nothing. "/resume <id>" notes the conversation named.
void judge_sent(Tab& tab, std::uint64_t now_ms);
// The message to look for in the agent's other files: the unrecorded one, or the last one while
// the followed file does not record it yet. None; none for "/resume <id>" itself, which its agent
// records nowhere (the next message is looked for in that conversation).
std::optional<Tab::Unrecorded> message_to_find(const Tab& tab);
// Whether the file found to record `message` is surely where the tab's agent went: one begun by
// the command sent, the conversation named by "/resume <id>", or, for a message, once the followed
// file has missed it for its moment and took none of the agent's entries since.
bool surely_went(const Tab& tab, const Tab::Unrecorded& message);
// The file of conversation `id` records the message sent at `since_ms`: followed from now on, read
// as at a first read; what it recorded before that message is history.
void follow_conversation(Tab& tab, const std::string& id, std::uint64_t since_ms);
// The tab's agent starts again, with its bound conversation: nothing followed since is kept.
void follow_bound_conversation(Tab& tab);
// Notes whether the last message sent from the tab takes up another conversation ("/resume", with
// an id or its picker): what the agent draws until the next message is that conversation as it was.
void note_resume(Tab& tab);
// The newest limit of the followed file that is not history; none.
const answers::Event* current_limit(const Tab& tab);

}  // namespace app
