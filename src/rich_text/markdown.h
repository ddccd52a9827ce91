#pragma once
// The few Markdown constructs agent answers use most (fences, three heading levels, bullets,
// bold and inline code), drawn as one wrapped label per line. Everything else is plain text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/theme.h"

namespace app::board {

struct MarkdownRun {
    std::string text;
    bool bold = false;
    bool code = false;
    bool operator==(const MarkdownRun&) const = default;
};

struct MarkdownLine {
    enum class Kind { Text, Heading, Code, Gap };
    Kind kind = Kind::Text;
    std::vector<MarkdownRun> runs;  // Code: one run with the line as written; Gap: none
    bool operator==(const MarkdownLine&) const = default;
};

// The shown lines of a text, in the text's own (logical) order.
std::vector<MarkdownLine> parse_markdown(std::string_view text);

// Appends one label per shown line to the current window, each wrapped to `width` (the available
// width when none). `size` is the base text size; `opacity` dims ordinary and bold text, not code.
void markdown(const theme::Theme& theme, std::string_view text, float size, float opacity,
              std::optional<float> width = std::nullopt);

// The height `markdown` takes for the text wrapped to `width`, for boxes sized before they draw.
float markdown_height(const theme::Theme& theme, std::string_view text, float size, float width);

}  // namespace app::board
