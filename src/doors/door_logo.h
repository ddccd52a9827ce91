#pragma once
// The retro skin's logo: a half-open door with light coming through.
#include "gui/layout.h"

struct ImDrawList;

namespace doors {

// Drawn in the largest square centred on r, on a 16 × 16 grid.
void door_logo(ImDrawList* dl, const gui::Rect& r);

}  // namespace doors
