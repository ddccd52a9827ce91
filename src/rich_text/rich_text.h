#pragma once
// Runs of text with their own font, size, colour and background, wrapped as one paragraph. Lines
// are broken on the text as written and each line is then put in display order on its own, so a
// long right-to-left paragraph starts on the first line, and every style follows its characters.
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "gui/color.h"
#include "gui/fonts.h"

namespace app::board {

struct RunStyle {
    gui::Family family = gui::Family::Proportional;
    float size = 13;
    gui::Color color;
    std::optional<gui::Color> background{};
    bool bold = false;
    bool operator==(const RunStyle&) const = default;
};

struct Run {
    std::string text;
    RunStyle style;
};

// One piece of a laid-out line: text of one style, at x from the paragraph's left edge.
struct Piece {
    std::string text;
    std::size_t style = 0;  // index into the paragraph's runs
    float x = 0, width = 0;
};

struct Line {
    std::vector<Piece> pieces;
    float y = 0, height = 0;  // top from the paragraph's top
};

struct Paragraph {
    std::vector<RunStyle> styles;  // one per run, in the order given
    std::vector<Line> lines;
    float width = 0, height = 0;  // of the widest line, and of all lines together
};

// Breaks the runs into lines no wider than `wrap_width` (a word wider than that is cut between
// characters); a line feed always ends a line. Measures with the current ImGui context's fonts; draws nothing. Empty
// runs still give one line of the first run's size.
Paragraph lay_out(const std::vector<Run>& runs, float wrap_width);

// Draws a laid-out paragraph with its top-left corner at `origin`.
void draw(ImDrawList* dl, ImVec2 origin, const Paragraph& p);

// Lays out and takes one item of the current window at its cursor, as a label.
void label(const std::vector<Run>& runs, float wrap_width);

}  // namespace app::board
