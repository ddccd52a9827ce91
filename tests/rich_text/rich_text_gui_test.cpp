// Rich text lines: a line feed written in a message always starts a new line.
#include <gtest/gtest.h>

#include <algorithm>

#include "rich_text/rich_text.h"
#include "support/headless_imgui.h"

namespace app::board {
namespace {

std::vector<std::string> line_texts(const Paragraph& p) {
    std::vector<std::string> out;
    for (const Line& line : p.lines) {
        std::string text;
        for (const Piece& piece : line.pieces) text += piece.text;
        out.push_back(text);
    }
    return out;
}

TEST(RichText, LineFeedsBreakLinesAndBlankLinesKeepTheirHeight) {
    testing_support::HeadlessImGui imgui;
    // Letters a face gets on first use are measured from the next frame on.
    imgui.frame([](gui::FrameInput&) { lay_out({app::board::Run{"שלום", RunStyle{.size = 14, .color = {}}}}, 1e9f); });
    imgui.frame([](gui::FrameInput&) {
        RunStyle style{.size = 14, .color = {}};
        Paragraph p = lay_out({app::board::Run{"first line\n\nthird", style}}, 1000);
        EXPECT_EQ(line_texts(p), (std::vector<std::string>{"first line", "", "third"}));
        EXPECT_FLOAT_EQ(p.height, 3 * 14);

        // Each written line wraps on its own and is put in display order on its own.
        float word = std::max(lay_out({app::board::Run{"aaaaaa", style}}, 1e9f).width,
                              lay_out({app::board::Run{"שלום", style}}, 1e9f).width);
        p = lay_out({app::board::Run{"aaaaaa bbb\nשלום", style}}, word + 1);
        EXPECT_EQ(line_texts(p), (std::vector<std::string>{"aaaaaa", "bbb", "םולש"}));
    });
}

}  // namespace
}  // namespace app::board
