#pragma once
// The file panel and finder as the main struct holds it. The panel comes with the explorer.
#include <string>

namespace explorer {

struct Explorer {
    std::string search;
    bool focus_finder = false;  // put the keyboard into the finder on the next frame
};

}  // namespace explorer
