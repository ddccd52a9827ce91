#pragma once
// What a kept usage limit comes to, shared by the watch and the typed continue: dealt with, the
// agent continuing, or left to the user.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Tab;

// This reset is dealt with: continued, or left to the user.
void settle(Tab& tab);
// The note that the agent goes on after its limit.
std::string continuing(const Tab& tab);
// Output the agent goes on with after the typed continue is its work on it: an Enter went for it,
// and the answers to the keys that sent it have had their time.
bool typed_continue_worked_on(const Tab& tab, std::uint64_t now);
// Left to the user with `why`: the tab shows Your move until they type or the agent works. True.
bool leave_to_user(Tab& tab, std::uint64_t now, std::vector<std::string>& notes, const char* why);

}  // namespace app
