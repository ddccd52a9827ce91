// Bookkeeping of the sub-agent and conversation cards, kept out of the drawing so that it can be
// checked as plain data.
#include "app/board/extra_cards.h"

#include <algorithm>

#include "context/context.h"

namespace app::board {

namespace {

// The age limit that conv_active uses: 90 seconds.
constexpr std::uint64_t kActiveMs = 90'000;

// A linear search.
bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// The pointer points into b.cards and is good only while that vector is left unchanged.
const CardSave* card_of(const BoardSave& b, std::uint64_t id) {
    for (const CardSave& c : b.cards)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

// With duplicate keys, only the first match is ever found; both overloads walk in order.
const SubCardSave* find_key(const std::vector<SubCardSave>& cards, const std::string& key) {
    for (const SubCardSave& c : cards)
        if (c.key == key) return &c;
    return nullptr;
}

SubCardSave* find_key(std::vector<SubCardSave>& cards, const std::string& key) {
    for (SubCardSave& c : cards)
        if (c.key == key) return &c;
    return nullptr;
}

std::vector<ShownSub> keep_sub_cards(BoardSave& b, const std::vector<TabSubs>& tabs) {
    std::vector<ShownSub> shown;
    std::vector<std::string> listed;
    bool all_read = true;
    for (const TabSubs& t : tabs) {
        // all_read covers every tab, including tabs without a list, so one unread tab blocks the
        // pruning below.
        all_read = all_read && t.read;
        if (!t.subs) continue;
        for (const subagents::SubAgent& a : *t.subs) {
            // Every listed id is recorded, including hidden and filtered ones, so their saved
            // state survives the pruning.
            listed.push_back(a.id);
            if (contains(b.hidden, a.id)) continue;
            // running_only only hides finished agents from `shown`; their saved places are kept.
            if (b.running_only && !a.running) continue;
            shown.push_back({t.tab, a});
        }
    }
    // Gone only when every list that could name it was read and none does.
    if (all_read) {
        std::erase_if(b.subs, [&](const SubCardSave& c) { return !contains(listed, c.key); });
        std::erase_if(b.hidden, [&](const std::string& id) { return !contains(listed, id); });
    }
    for (const ShownSub& s : shown) {
        // A sub-agent that already has a place keeps it. One whose parent has no card gets no
        // place now and is tried again on the next call.
        if (find_key(b.subs, s.agent.id)) continue;
        const CardSave* parent = card_of(b, s.parent);
        if (!parent) continue;
        CardSave at = *parent;  // the push below may move the cards
        b.subs.push_back(place_sub_card(b, s.agent.id, at));
    }
    return shown;
}

std::vector<conversations::Conv> keep_conv_cards(BoardSave& b, const std::vector<conversations::Conv>& convs,
                                                 const std::vector<std::string>& open_ids, bool scanned) {
    std::vector<conversations::Conv> shown;
    for (const conversations::Conv& cv : convs)
        if (!contains(open_ids, cv.id)) shown.push_back(cv);
    auto is_shown = [&](const std::string& id) {
        return std::any_of(shown.begin(), shown.end(), [&](const conversations::Conv& cv) { return cv.id == id; });
    };
    // Before the first scan nothing is known to be gone.
    if (scanned) std::erase_if(b.conv_cards, [&](const SubCardSave& c) { return !is_shown(c.key); });
    auto place = [&](const conversations::Conv& cv) {
        // The find_key check also keeps a conversation from being placed twice, since `place` runs
        // in both loops.
        if (contains(b.hidden_convs, cv.id) || find_key(b.conv_cards, cv.id)) return;
        // The lead's position is looked up among conv_cards, which may already hold a card the
        // first loop added.
        const SubCardSave* lead = cv.lead ? find_key(b.conv_cards, *cv.lead) : nullptr;
        if (lead) {
            SubCardSave at = *lead;
            b.conv_cards.push_back(place_conv_below(b, cv.id, at));
        } else {
            // There is no lead card here: no lead, a hidden lead, or a lead not shown. The card
            // goes to the board's next conversation spot instead.
            auto [x, y] = b.conv_spot();
            b.conv_cards.push_back({cv.id, x, y, kConvW, kConvH});
        }
    };
    // There are two passes, so a lead's card exists before its members look it up. With the list
    // [M (lead L), L], L is placed first and then M below it.
    for (const conversations::Conv& cv : shown)
        if (!cv.lead || !is_shown(*cv.lead)) place(cv);
    for (const conversations::Conv& cv : shown)
        if (cv.lead && is_shown(*cv.lead)) place(cv);
    return shown;
}

bool conv_active(const conversations::Conv& cv, std::uint64_t now_ms) {
    // A modification time in the future counts as age 0, so the conversation is active.
    std::uint64_t age = now_ms > cv.modified_ms ? now_ms - cv.modified_ms : 0;
    return age < kActiveMs;
}

bool conv_can_continue(const conversations::Conv& cv, std::uint64_t now_ms) {
    // All three must hold: idle, no worktree, and an id that context::session_safe accepts.
    return !conv_active(cv, now_ms) && !cv.worktree && context::session_safe(cv.id);
}

std::string short_duration(std::uint64_t ms) {
    // Seconds are dropped once an hour has passed: 3'723'000 ms gives 3723 s, so "1h 2m". 61'500
    // gives "1m 1s", and 999 gives "0s".
    if (ms >= 3'600'000) return std::to_string(ms / 3'600'000) + "h " + std::to_string((ms / 1000 % 3600) / 60) + "m";
    if (ms >= 60'000) return std::to_string(ms / 60'000) + "m " + std::to_string((ms / 1000) % 60) + "s";
    return std::to_string(ms / 1000) + "s";
}

}  // namespace app::board
