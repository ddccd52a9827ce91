#include "gui/focus.h"

#include <imgui.h>

#include "gui/per_context.h"

namespace gui {

std::string widget_id(std::string_view name, std::uint64_t tab_id) {
    return std::string(name) + std::to_string(tab_id);
}

bool Focus::has(std::string_view id) const {
    if (id_ != id) return false;
    return !(ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput);
}

Focus& Focus::of_current() { return of_context<Focus>(ImGui::GetCurrentContext()); }

}  // namespace gui
