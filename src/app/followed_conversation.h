#pragma once
// Which of its agent's conversation files a tab follows for what the agent answered: the bound
// one, until what was sent from the tab shows up in another (claude starts a new file on /clear
// and writes another's on /resume, codex starts one on /new). The saved session id stays: a
// restart resumes the bound conversation.
#include <cstdint>
#include <optional>
#include <string>

#include "app/tab.h"

namespace app {

// The id of the conversation the tab follows now; empty without a bound one.
std::string followed_id(const Tab& tab);
// Whether `file` records a message sent at `sent_ms`: one sent at or after it, or what was read of
// it begins after it (what lies before is unknown, not missing).
bool records_sent(const answers::Latest& file, std::uint64_t sent_ms);
// Whether the followed file misses a message sent from the tab at `now_ms` (the terminals' clock):
// one judged unrecorded, or the last one, not recorded though it had its moment. Its screen then
// tells what it answered.
bool misses_sent(const Tab& tab, std::uint64_t now_ms);
// Judges the tab's last message against its followed file at `now_ms` (the terminals' clock): one
// the file has not recorded within a moment is unrecorded until the file records a later one. An
// empty Enter, a menu's choice or Esc sends no text and changes nothing.
void judge_sent(Tab& tab, std::uint64_t now_ms);
// The message to look for in the agent's other files: the unrecorded one, or the last one while
// the followed file does not record it yet. None.
std::optional<Tab::Unrecorded> message_to_find(const Tab& tab);
// The file of conversation `id` records it: followed from now on, read as at a first read.
void follow_conversation(Tab& tab, const std::string& id);

}  // namespace app
