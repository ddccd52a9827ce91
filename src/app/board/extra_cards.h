#pragma once
// Which sub-agent and conversation cards the board shows, and the bookkeeping of their places:
// positions of gone ones are forgotten, new ones are placed (conversation leads before their
// members, so that members go below them).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/board/board_save.h"
#include "conversations/conversations.h"
#include "subagents/subagent.h"

namespace app::board {

// One tab's sub-agent list as the board reads it.
struct TabSubs {
    std::uint64_t tab = 0;
    const std::vector<subagents::SubAgent>* subs = nullptr;
    // The list is the tab's whole list: read this run, or the tab has none to read. Until every
    // tab's is, a saved id that no list names may belong to a list not read yet.
    bool read = false;
};

struct ShownSub {
    std::uint64_t parent = 0;
    subagents::SubAgent agent;
};

// The shown sub-agents in tab order, without the hidden ones and, with `running_only`, without
// those that finished. Once every tab's list is read, `subs` and `hidden` lose the ids no tab
// lists any more (before that they keep them: a sub-agent id does not tell its tab, so the saved
// place may belong to a list not read yet). Every shown sub-agent whose parent has a card gets a
// place.
std::vector<ShownSub> keep_sub_cards(BoardSave& board, const std::vector<TabSubs>& tabs);

// The conversations that are not open in a tab, in list order. When `scanned` (the list is what
// a scan of the project returned, not the empty one before the first scan), positions of
// conversations not shown are forgotten; new ones are placed, leads (and those without a shown
// lead) first.
std::vector<conversations::Conv> keep_conv_cards(BoardSave& board, const std::vector<conversations::Conv>& convs,
                                                 const std::vector<std::string>& open_ids, bool scanned);

// The first position with this key.
const SubCardSave* find_key(const std::vector<SubCardSave>& cards, const std::string& key);
SubCardSave* find_key(std::vector<SubCardSave>& cards, const std::string& key);

// Written less than 90 s ago (a time in the future counts as now).
bool conv_active(const conversations::Conv& cv, std::uint64_t now_ms);
// Idle and in the project's own folder. An id that cannot name a session is refused too: the
// tab would start a new conversation while it claims the old one.
bool conv_can_continue(const conversations::Conv& cv, std::uint64_t now_ms);

// "59s", "1m 0s", "2h 3m".
std::string short_duration(std::uint64_t ms);

}  // namespace app::board
