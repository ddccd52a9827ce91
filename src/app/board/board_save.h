#pragma once
// A project's board layout, live and saved: stored under "board" in each project of state.json.
// The board view owns what the numbers mean; this is the record and its sanitising.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
};

// Puts loaded values in the range the view can draw: a pan that is not finite goes back to its
// default, and a zoom of 0 or less to 0.75, any other within 0.2..1.6.
void sanitise(BoardSave& board);

}  // namespace app::board
