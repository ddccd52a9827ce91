/*
 * Builds the fixed conversation and question for screenshot mode: steps in transcript order, with
 * runs of tool steps between text steps so the chat view groups them, and a question with three
 * choices keyed '1' to '3'.
 */
#include "app/chat_demo.h"

namespace app {

std::vector<subagents::Step> demo_conversation() {
    // The longer text step uses bold, code and a list, so pictures show the markdown drawing.
    return {
        {"task", "The home button on mobile does nothing. Can you fix it?"},
        {"text", "I'll look at how the header handles taps on small screens."},
        {"tool", "Read src/components/Header.tsx"},
        {"tool", "Search \"onHomeClick\""},
        {"tool", "Read src/hooks/useNav.ts"},
        {"text",
         "Found it: on mobile the menu overlay sits **on top of** the home button, so taps never reach it.\n\n"
         "- The overlay keeps `pointer-events` on while closed\n"
         "- The fix: turn them off when the menu is closed"},
        {"tool", "Edit src/components/Header.tsx"},
        {"tool", "Bash: npm run build"},
        {"text", "The build passes. Next I'll run the header tests."},
    };
}

limits::Question demo_question() {
    return {"Do you want to run npm test?",
            {{'1', "Yes"},
             {'2', "Yes, and don't ask again for npm test"},
             {'3', "No, and tell Claude what to do differently"}}};
}

}  // namespace app
