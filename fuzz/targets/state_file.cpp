#include "app/save_file.h"
#include "targets.h"

namespace fuzz {

void state_file(std::string_view data) {
    auto file = app::read_state(data);
    if (!file) return;
    // What the program writes back must read as the same state.
    auto again = app::read_state(app::write_state(*file));
    if (!again || !(*again == *file)) __builtin_trap();
}

}  // namespace fuzz
