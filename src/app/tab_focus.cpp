#include "app/tab_focus.h"

#include <cctype>
#include <string>
#include <string_view>

#include "app/tab.h"
#include "gui/focus.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

// "term7", "compose12": a widget the focus request moves between tabs. Focus left on another tab's
// widget is stale (that tab was left by a shortcut or a chip), not a widget holding the keys.
bool is_tab_widget(std::string_view id) {
    for (std::string_view name : {"term", "compose"}) {
        if (id.size() <= name.size() || id.substr(0, name.size()) != name) continue;
        std::string_view rest = id.substr(name.size());
        bool digits = true;
        for (char c : rest) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits) return true;
    }
    return false;
}

}  // namespace

void keep_tab_focus(std::uint64_t tab, bool compose) {
    gui::Focus& focus = gui::Focus::of_current();
    bool free = focus.id().empty() ? !gui::text_field_active() : is_tab_widget(focus.id());
    if (free) focus.request(gui::widget_id(compose ? "compose" : "term", tab));
}

void end_rename(Tab& tab, RenameEnd how) {
    if (!tab.rename) return;
    std::string name(utf8_text::trim(*tab.rename));
    // A field left with the title as it was leaves the title to the terminal, as before.
    const bool keep = how == RenameEnd::Commit || (how == RenameEnd::Leave && name != tab.display_title());
    if (keep && !name.empty()) {
        tab.title = std::move(name);
        tab.custom_title = true;
    }
    tab.rename.reset();
    tab.rename_had_keys = false;
}

}  // namespace app
