#pragma once
// The recorded terminal screens of screenshot mode's demo tabs, as the bytes an agent or a shell
// would have written. `english` swaps the Hebrew texts for English ones.
#include <string>

namespace app {

struct DemoTexts {
    std::string prompt, answer, message, caption;
};
DemoTexts demo_texts(bool english);

std::string demo_screen_fix_button(bool english);  // an agent at work on the home page button
std::string demo_screen_webhook();                 // a finished refactor with a passing build
std::string demo_screen_git_status();              // a shell after `git status`

}  // namespace app
