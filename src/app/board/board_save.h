#pragma once
// A project's board layout, live and saved: stored under "board" in each project of state.json.
// The board view owns what the numbers mean; this is the record and its sanitising.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/layout.h"

namespace app::board {

// The saved place of one agent card (a tab id).
struct CardSave {
    std::uint64_t id = 0;
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const CardSave&) const = default;
};

// The saved place of one sub-agent or conversation card.
struct SubCardSave {
    std::string key;
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const SubCardSave&) const = default;
};

inline constexpr float kDefaultZoom = 0.75f;
inline constexpr float kMinZoom = 0.2f;
inline constexpr float kMaxZoom = 1.6f;

struct BoardSave {
    std::array<float, 2> pan = {40.0f, 40.0f};
    float zoom = kDefaultZoom;
    std::vector<CardSave> cards;
    std::vector<std::uint64_t> order;
    std::vector<SubCardSave> subs;
    bool running_only = false;
    std::vector<std::string> hidden;
    std::vector<SubCardSave> conv_cards;
    std::vector<std::string> hidden_convs;
    bool show_convs = true;
    bool operator==(const BoardSave&) const = default;

    // Lays the given tabs' cards out in rows of three (ids without a card keep their slot empty)
    // and forgets every sub-agent and conversation position.
    void tidy(const std::vector<std::uint64_t>& ids);
    // The union of every card rectangle in board units; none without cards.
    std::optional<gui::Rect> bounds() const;
    // Whether r comes within 16 units of any card (touching the margin counts).
    bool occupied(const gui::Rect& r) const;
    // A free top-left corner for a new conversation card.
    std::array<float, 2> conv_spot() const;
};

// Card sizes in board units: as placed, and the least a drag can make them.
inline constexpr float kCardW = 760, kCardH = 480, kCardMinW = 320, kCardMinH = 200;
inline constexpr float kSubW = 460, kSubH = 340, kSubMinW = 260, kSubMinH = 160;
inline constexpr float kConvW = 520, kConvH = 400, kConvMinW = 300, kConvMinH = 180;

// The card a new tab gets: below its lead's card when `lead` is given, else on the grid by the
// number of cards already there.
CardSave place_agent_card(const BoardSave& board, std::uint64_t id, const CardSave* lead);
// A tab as the board's bookkeeping sees it.
struct CardTab {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> parent;
};
// Cards and drawing order follow the tabs: cards and order entries of gone tabs are dropped,
// new tabs get a place (tab order) and join the end of the order; a zoom of 0 or less is 0.75.
void keep_agent_cards(BoardSave& board, const std::vector<CardTab>& tabs);

// The card a new sub-agent gets below its parent tab's card.
SubCardSave place_sub_card(const BoardSave& board, const std::string& key, const CardSave& parent);
// The card a new team member's conversation gets below its lead's conversation card.
SubCardSave place_conv_below(const BoardSave& board, const std::string& key, const SubCardSave& lead);

// Puts loaded values in the range the view can draw: a pan that is not finite goes back to its
// default, any other within the pan's reach; a zoom of 0 or less to 0.75, any other within
// 0.2..1.6. A card with a coordinate that is not finite is dropped (the view places it again):
// written out, it would be a null that no later read accepts. Any other card is kept within the
// board's reach, its size between the least a drag gives its kind and the most (board_reach.h).
void sanitise(BoardSave& board);

}  // namespace app::board
