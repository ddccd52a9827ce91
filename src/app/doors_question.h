#pragma once
// Where the retro question dialog and its parts go, for drawing it and for finding them in tests.
#include "gui/layout.h"

namespace app {

struct DoorsQuestionLayout {
    gui::Rect dialog, close, ok, later;
};

// The 400 × 150 dialog centred on the window's content rectangle.
DoorsQuestionLayout doors_question_layout(const gui::Rect& content);

}  // namespace app
