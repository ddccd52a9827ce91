#pragma once
// Keyboard focus by our own widget ids ("term"+tab id, "compose"+tab id): the terminal and the
// message box are custom widgets that ImGui's own focus does not know.
#include <cstdint>
#include <string>
#include <string_view>

namespace gui {

std::string widget_id(std::string_view name, std::uint64_t tab_id);

// An ImGui text field holds the keys: one being edited now, or one ImGui still reports from the
// last frame (its own flag follows a frame late, so a field that took the keys in this frame
// would not count until the next).
bool text_field_active();

class Focus {
public:
    void request(std::string id) { id_ = std::move(id); }
    void clear() { id_.clear(); }
    const std::string& id() const { return id_; }
    // True when this widget holds the keyboard: it has our focus and no ImGui text field is
    // being edited (an active InputText holds the keys then).
    bool has(std::string_view id) const;

    static Focus& of_current();

private:
    std::string id_;
};

}  // namespace gui
