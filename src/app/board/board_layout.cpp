// The board's own geometry: where new cards go, the union of the cards, and tidying.
#include <algorithm>
#include <cmath>

#include "app/board/board_save.h"

namespace app::board {

namespace {

// The gap kept around every card when looking for a free spot; the 16 units that occupied allows
// come from here.
constexpr float kMargin = 16;

// Overlap of r with card c grown by kMargin on every side, and the comparisons are inclusive. For
// example, with a card at x 0 and w 760, an r with x0 776 is near but one with x0 776.1 is not.
// Any comparison with a NaN is false, so such a card is never near.
template <class Card>
bool near(const Card& c, const gui::Rect& r) {
    return r.x1 >= c.x - kMargin && r.y1 >= c.y - kMargin && r.x0 <= c.x + c.w + kMargin && r.y0 <= c.y + c.h + kMargin;
}

// Grows box to take in c; the first card seen starts the box at its own rectangle.
template <class Card>
void extend(std::optional<gui::Rect>& box, const Card& c) {
    if (!box) {
        box = gui::Rect{c.x, c.y, c.x + c.w, c.y + c.h};
        return;
    }
    // fmin/fmax pass over a NaN.
    box->x0 = std::fmin(box->x0, c.x);
    box->y0 = std::fmin(box->y0, c.y);
    box->x1 = std::fmax(box->x1, c.x + c.w);
    box->y1 = std::fmax(box->y1, c.y + c.h);
}

// The first free spot of rows of `columns` below y0, else (x0, y0).
std::array<float, 2> free_spot(const BoardSave& b, float x0, float y0, int rows, float row_step, float col_step,
                               int columns, float w, float h) {
    // Tries rows × columns corners in turn, row by row and left to right within each row, stepping
    // col_step across and row_step down; the first one not occupied wins.
    for (int r = 0; r < rows; ++r) {
        float y = y0 + float(r) * row_step;
        for (int c = 0; c < columns; ++c) {
            float x = x0 + float(c) * col_step;
            if (!b.occupied({x, y, x + w, y + h})) return {x, y};
        }
    }
    // Every spot is taken, so the new card goes on the start corner over whatever is there.
    return {x0, y0};
}

}  // namespace

bool BoardSave::occupied(const gui::Rect& r) const {
    for (const CardSave& c : cards)
        if (near(c, r)) return true;
    for (const SubCardSave& c : subs)
        if (near(c, r)) return true;
    for (const SubCardSave& c : conv_cards)
        if (near(c, r)) return true;
    return false;
}

std::optional<gui::Rect> BoardSave::bounds() const {
    std::optional<gui::Rect> box;
    for (const CardSave& c : cards) extend(box, c);
    for (const SubCardSave& c : subs) extend(box, c);
    for (const SubCardSave& c : conv_cards) extend(box, c);
    return box;
}

// Conversation cards start 160 units right of the rightmost agent card, or at x 160 when there are
// none. They go three across, 544 apart, in rows 424 apart. For example, one card at x 0 with w
// 760 gives x0 920 and tries 920, 1464 and 2008.
std::array<float, 2> BoardSave::conv_spot() const {
    float x0 = 160;
    if (!cards.empty()) {
        float right = 0;
        for (const CardSave& c : cards) right = std::fmax(right, c.x + c.w);
        x0 = right + 160;
    }
    // 81 rows from y 0 are tried before falling back to (x0, 0).
    for (int i = 0; i <= 80; ++i) {
        float y = float(i) * 424;
        for (int k = 0; k < 3; ++k) {
            float x = x0 + float(k) * 544;
            if (!occupied({x, y, x + kConvW, y + kConvH})) return {x, y};
        }
    }
    return {x0, 0};
}

// Each card is placed by its id's index in ids, so index 4 lands at (800, 1308) with the default
// size. Cards whose id is not listed keep their place, and only the first card with a matching id
// is moved.
void BoardSave::tidy(const std::vector<std::uint64_t>& ids) {
    subs.clear();
    conv_cards.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (CardSave& c : cards) {
            if (c.id != ids[i]) continue;
            c.x = float(i % 3) * 800;
            c.y = float(i / 3) * 1308;
            c.w = kCardW;
            c.h = kCardH;
            break;
        }
    }
}

// With a lead, the card takes the first free spot of three columns 784 apart, starting 140 below
// the lead, with rows 504 apart. Without one, it goes on the grid by card count with rows 520
// apart, and occupancy is not checked.
CardSave place_agent_card(const BoardSave& board, std::uint64_t id, const CardSave* lead) {
    if (lead) {
        auto [x, y] = free_spot(board, lead->x, lead->y + lead->h + 140, 61, 504, 784, 3, kCardW, kCardH);
        return {id, x, y, kCardW, kCardH};
    }
    std::size_t n = board.cards.size();
    return {id, float(n % 3) * 800, float(n / 3) * 520, kCardW, kCardH};
}

void keep_agent_cards(BoardSave& b, const std::vector<CardTab>& tabs) {
    auto is_tab = [&](std::uint64_t id) {
        return std::any_of(tabs.begin(), tabs.end(), [&](const CardTab& t) { return t.id == id; });
    };
    auto card_of = [&](std::uint64_t id) -> const CardSave* {
        for (const CardSave& c : b.cards)
            if (c.id == id) return &c;
        return nullptr;
    };
    // Cards of gone tabs are dropped first, so the placing below only avoids live cards.
    std::erase_if(b.cards, [&](const CardSave& c) { return !is_tab(c.id); });
    std::erase_if(b.order, [&](std::uint64_t id) { return !is_tab(id); });
    for (const CardTab& t : tabs) {
        if (card_of(t.id)) continue;
        // A parent with no card yet gives grid placement, so a child listed after its parent lands
        // below it.
        const CardSave* lead = t.parent ? card_of(*t.parent) : nullptr;
        std::optional<CardSave> lead_copy;
        if (lead) lead_copy = *lead;  // the push below may move the cards
        b.cards.push_back(place_agent_card(b, t.id, lead_copy ? &*lead_copy : nullptr));
    }
    for (const CardTab& t : tabs)
        if (std::find(b.order.begin(), b.order.end(), t.id) == b.order.end()) b.order.push_back(t.id);
    // Written as !(zoom > 0) so that a NaN zoom is reset too.
    if (!(b.zoom > 0)) b.zoom = kDefaultZoom;
}

SubCardSave place_sub_card(const BoardSave& board, const std::string& key, const CardSave& parent) {
    // Sub-agent cards go two across, 484 apart, with rows 364 apart.
    auto [x, y] = free_spot(board, parent.x, parent.y + parent.h + 140, 61, 364, 484, 2, kSubW, kSubH);
    return {key, x, y, kSubW, kSubH};
}

SubCardSave place_conv_below(const BoardSave& board, const std::string& key, const SubCardSave& lead) {
    auto [x, y] = free_spot(board, lead.x, lead.y + lead.h + 140, 61, 424, 544, 3, kConvW, kConvH);
    return {key, x, y, kConvW, kConvH};
}

}  // namespace app::board
