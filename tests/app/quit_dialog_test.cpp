/*
 * Checks the quit question's wording from plain inputs. quit_sentences builds the sentences from
 * the call flag, the counts of working agents and running tabs, and what comes back next time.
 * keep_button_label names the button that keeps things going, and close_project_sentence counts
 * the tabs that will stop.
 */
#include <gtest/gtest.h>

#include "app/quit_dialog.h"

TEST(QuitQuestion, Sentences) {
    using Back = app::ComesBack;
    struct Case {
        bool call;
        std::size_t working, running;
        app::ComesBack back;
        std::vector<std::string> texts;
        std::string keep;
    } cases[] = {
        {false, 0, 0, Back::Nothing, {}, ""},
        {false, 0, 0, Back::TabsWithClaude, {"Your tabs come back next time, with their Claude conversations."}, ""},
        {false, 0, 0, Back::Tabs, {"Your tabs come back next time."}, ""},
        {true,
         1,
         3,
         Back::Nothing,
         {"Your voice call will end.", "1 agent is still working and will be stopped mid-task."},
         "Keep agents working"},
        {false, 2, 2, Back::Nothing, {"2 agents are still working and will be stopped mid-task."}, "Keep agents working"},
        {false, 0, 1, Back::Nothing, {"1 open tab will close. No agent is working right now."}, "Keep open in the taskbar"},
        {false, 0, 4, Back::Nothing, {"4 open tabs will close. No agent is working right now."}, "Keep open in the taskbar"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const auto& s : app::quit_sentences(c.call, c.working, c.running, c.back)) {
            texts.push_back(s.text);
            // A sentence is emphasized exactly when it mentions work under way ("working ") or the
            // call.
            EXPECT_EQ(s.emphasized,
                      s.text.find("working ") != std::string::npos || s.text.find("call") != std::string::npos)
                << s.text;
        }
        // When agents are working, the running count is not mentioned: 1 working of 3 running
        // yields only the working sentence, placed after the call sentence.
        EXPECT_EQ(texts, c.texts);
        // Working agents give "Keep agents working", running tabs alone give the taskbar label,
        // and both at zero give "".
        EXPECT_EQ(app::keep_button_label(c.working, c.running), c.keep);
    }
    EXPECT_EQ(app::close_project_sentence(1), "1 open tab will stop.");
    // The noun follows the count: 1 gives "tab" and 2 gives "tabs".
    EXPECT_EQ(app::close_project_sentence(2), "2 open tabs will stop.");
}
