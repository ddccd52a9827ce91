// Focus keeping for the focused tab: the keys follow the tab and its message-box flag unless a
// widget of another kind holds them.
#include <gtest/gtest.h>

#include "app/tab_focus.h"
#include "gui/focus.h"
#include "support/headless_imgui.h"

// Each case sets who holds the keys and ImGui's text-input flag, then runs keep_tab_focus for tab
// 5. The expected id tells whether the keys moved to that tab's terminal or message box, or stayed
// with their holder.
TEST(TabFocus, TheKeysFollowTheFocusedTabUnlessAnotherWidgetHoldsThem) {
    testing_support::HeadlessImGui imgui;
    struct Case {
        const char* what;
        std::string before;
        bool text_field;
        bool compose;
        std::string after;
    } cases[] = {
        {"nobody has them: the terminal", "", false, false, "term5"},
        {"nobody has them: the message box", "", false, true, "compose5"},
        {"the message box gives them back", "compose5", false, false, "term5"},
        {"left on a tab that is no longer focused", "term3", false, true, "compose5"},
        {"the finder keeps them", "explorer-finder", false, false, "explorer-finder"},
        {"a name that only starts like a tab's", "terminal-x", false, false, "terminal-x"},
        {"a dialog's text field is being edited", "", true, false, ""},
    };
    for (const auto& c : cases) {
        gui::Focus& focus = gui::Focus::of_current();
        focus.request(c.before);
        // True stands for a dialog's text field being edited, so the empty holder is left empty
        // rather than handed to the tab.
        ImGui::GetIO().WantTextInput = c.text_field;
        app::keep_tab_focus(5, c.compose);
        EXPECT_EQ(focus.id(), c.after) << c.what;
    }
}
