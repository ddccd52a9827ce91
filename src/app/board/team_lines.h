#pragma once
// Lines from a lead's card to its members' cards: one bus with rounded corners per member, dashes
// running towards the members that work.
#include <imgui.h>

#include <vector>

#include "gui/layout.h"
#include "theme/theme.h"

namespace app::board {

struct TeamMember {
    gui::Rect rect;
    bool working = false;
};

// Where the lines of one team run: the start on the lead's card, and one path per member (in
// the members' order) ending on that member's card.
struct TeamPaths {
    ImVec2 start;
    std::vector<std::vector<ImVec2>> paths;
};
TeamPaths team_paths(const gui::Rect& lead, const std::vector<TeamMember>& members, float zoom);

// The pattern's shift at time t (s) so that dashes of 8k and gaps of 6k travel away from the lead
// at 40k points per second; k = max(zoom, 0.5). In [0, 14k).
float dash_offset(float t, float zoom);
// The dashed parts of a path: the pattern starts `offset` into (dash, gap).
std::vector<std::vector<ImVec2>> dashes(const std::vector<ImVec2>& path, float dash, float gap, float offset);

// Draws the team; true when a member works (the caller then repaints after 66 ms).
bool draw_team(ImDrawList* dl, const gui::Rect& lead, const std::vector<TeamMember>& members, const theme::Theme& t,
               float time, float zoom);

}  // namespace app::board
