#pragma once
// One frame of the retro skin's boot splash: sky, clouds, logo, word mark and a block train
// running through the progress bar.
#include "gui/layout.h"

struct ImDrawList;

namespace doors {

// The progress bar has 18 slots; the train's head is at slot p = ⌊14·t⌋ mod 24 and at most six
// blocks long, so after the last slot the bar stays empty for six steps.
inline constexpr int kBootSlots = 18;
// Whether slot i is lit at t seconds, and whether it is one of the two bright leading blocks.
struct BootBlock {
    bool lit = false;
    bool leading = false;
};
BootBlock boot_block(int slot, double t);

void boot_screen(ImDrawList* dl, const gui::Rect& r, double t);

}  // namespace doors
