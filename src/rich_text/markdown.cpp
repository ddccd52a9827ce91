/*
 * Turns a small set of Markdown into lines of styled runs and draws them through the rich-text
 * label. parse_markdown checks the UTF-8 and splits the text on line feeds, and classify carries
 * the fenced-code state from line to line while hiding the fence lines themselves. blocks_of maps
 * each parsed line either to runs sized from the base size or to a vertical gap. markdown draws
 * those blocks; markdown_height adds up the same blocks with lay_out, so a box can be sized before
 * drawing.
 */
#include "rich_text/markdown.h"

#include <imgui.h>

#include <cmath>

#include "rich_text/rich_text.h"
#include "utf8_text/utf8_text.h"

namespace app::board {

namespace {

// keep ends up just past the last code point that is not white space: "ab  " gives keep 2. A line
// of only white space gives an empty view.
std::string_view trim_end(std::string_view s) {
    std::size_t keep = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = utf8_text::next(s, pos);
        if (!utf8_text::is_white_space(c)) keep = pos;
    }
    return s.substr(0, keep);
}

// Returns the view from the first code point that is not white space, or an empty view when there
// is none.
std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t at = pos;
        if (!utf8_text::is_white_space(utf8_text::next(s, pos))) return s.substr(at);
    }
    return {};
}

// "**" outside code toggles bold, "`" toggles code; both markers are dropped.
std::vector<MarkdownRun> runs_of(std::string_view text, bool bold) {
    std::vector<MarkdownRun> out;
    // cur carries bold and code across emits. Headings start bold, so a "**" inside a heading
    // turns bold off.
    MarkdownRun cur{{}, bold, false};
    auto emit = [&] {
        if (!cur.text.empty()) out.push_back(cur);
        cur.text.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Inside code a "**" stays literal, and a single "*" is always kept. For example, "a **b**
        // c" gives "a " plain, "b" bold and " c" plain.
        if (!cur.code && text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            emit();
            cur.bold = !cur.bold;
            ++i;
        } else if (text[i] == '`') {
            emit();
            cur.code = !cur.code;
        } else {
            cur.text += text[i];
        }
    }
    emit();
    return out;
}

// in_code lives across calls, one per line. A fence is recognised after leading white space. Code
// lines keep their indentation (t, not u) but lose trailing white space.
MarkdownLine classify(std::string_view line, bool& in_code, bool& hidden) {
    std::string_view t = trim_end(line);
    std::string_view u = trim_start(t);
    hidden = false;
    if (u.starts_with("```")) {
        in_code = !in_code;
        hidden = true;
        return {};
    }
    if (in_code) return {MarkdownLine::Kind::Code, {{std::string(t), false, true}}};
    if (u.empty()) return {MarkdownLine::Kind::Gap, {}};
    // Headings count only at the start of the line; "#x" or "####" with no space after stays plain
    // text.
    for (std::string_view marker : {"### ", "## ", "# "})
        if (t.starts_with(marker)) return {MarkdownLine::Kind::Heading, runs_of(t.substr(marker.size()), true)};
    // Bullets may be indented; the marker is replaced by a bullet and two spaces.
    if (u.starts_with("- ") || u.starts_with("* "))
        return {MarkdownLine::Kind::Text, runs_of("•  " + std::string(u.substr(2)), false)};
    return {MarkdownLine::Kind::Text, runs_of(t, false)};
}

}  // namespace

std::vector<MarkdownLine> parse_markdown(std::string_view text) {
    std::string valid = utf8_text::to_valid(text);
    std::string_view rest = valid;
    std::vector<MarkdownLine> out;
    bool in_code = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A final line feed adds no empty line, because the loop stops once rest is empty.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Drops the carriage return of a CRLF line ending.
        if (line.ends_with('\r')) line.remove_suffix(1);
        bool hidden = false;
        MarkdownLine shown = classify(line, in_code, hidden);
        if (!hidden) out.push_back(std::move(shown));
    }
    return out;
}

namespace {

// One shown line: a gap of some height, or a paragraph of styled runs.
struct Block {
    // A block with no runs is a gap; runs are empty only for Gap lines.
    float gap = 0;
    std::vector<Run> runs;
};

std::vector<Block> blocks_of(const theme::Theme& t, std::string_view text, float a, float o) {
    const gui::Color strong = t.text.scaled(o), plain = t.text_dim.scaled(o);
    std::vector<Block> out;
    for (const MarkdownLine& line : parse_markdown(text)) {
        Block block;
        if (line.kind == MarkdownLine::Kind::Gap) {
            // A gap is 0.3 of the base size, rounded to 1/32: a = 13 gives 3.9 × 32 = 124.8, which
            // rounds to 125 and so gives 3.90625.
            block.gap = std::round(a * 0.3f * 32) / 32;
        } else if (line.kind == MarkdownLine::Kind::Code) {
            // Code lines use text_dim without the opacity scale, so opacity never dims code.
            RunStyle s{.family = gui::Family::Monospace, .size = a * 0.85f, .color = t.text_dim};
            block.runs.push_back({line.runs.empty() ? std::string() : line.runs[0].text, s});
        } else {
            float s = line.kind == MarkdownLine::Kind::Heading ? a * 1.08f : a;
            for (const MarkdownRun& r : line.runs) {
                if (r.code)
                    block.runs.push_back({r.text,
                                          {.family = gui::Family::Monospace,
                                           .size = s * 0.9f,
                                           .color = t.attention,
                                           .background = t.hover}});
                else
                    block.runs.push_back({r.text, {.size = s, .color = r.bold ? strong : plain, .bold = r.bold}});
            }
            // A line made only of markers, such as "****", yields no runs; an empty run keeps the
            // line's height.
            if (block.runs.empty()) block.runs.push_back({"", {.size = s, .color = plain}});
        }
        out.push_back(std::move(block));
    }
    return out;
}

}  // namespace

void markdown(const theme::Theme& t, std::string_view text, float a, float o, std::optional<float> width) {
    const float wrap = width.value_or(ImGui::GetContentRegionAvail().x);
    for (const Block& block : blocks_of(t, text, a, o)) {
        if (block.runs.empty())
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + block.gap);
        else
            label(block.runs, wrap);
    }
}

float markdown_height(const theme::Theme& t, std::string_view text, float a, float width) {
    // Spacing is counted only between labels, to match the item spacing ImGui adds after each
    // drawn item; gaps move the cursor without spacing.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    float height = 0;
    bool after_label = false;
    for (const Block& block : blocks_of(t, text, a, 1.0f)) {
        if (block.runs.empty()) {
            height += block.gap;
            continue;
        }
        if (after_label) height += spacing;
        height += lay_out(block.runs, width).height;
        after_label = true;
    }
    return height;
}

}  // namespace app::board
