// The terminal widget in headless ImGui frames: what it paints and what the pointer does.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>

#include "gui/fonts.h"
#include "gui/layout.h"
#include "support/contrast.h"
#include "support/headless_imgui.h"
#include "support/test_window.h"
#include "term/terminal.h"
#include "theme/theme.h"

namespace term {
namespace {

using gui::Event;
using gui::PointerButton;

// Vertices of one colour, with their bounds: glyphs and anti-aliased lines are textured, fills
// are solid.
enum class Kind { Glyph, Fill, Any };
struct Painted {
    int vertices = 0;
    ImVec2 min{FLT_MAX, FLT_MAX}, max{-FLT_MAX, -FLT_MAX};
    float centre_x() const { return (min.x + max.x) / 2; }
};

Painted painted(ImDrawData* dd, gui::Color color, Kind kind) {
    Painted p;
    ImU32 col = color.to_imgui();
    ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (int l = 0; l < dd->CmdListsCount; ++l) {
        for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer) {
            bool textured = v.uv.x != white.x || v.uv.y != white.y;
            if (v.col != col || (kind == Kind::Glyph && !textured) || (kind == Kind::Fill && textured)) continue;
            ++p.vertices;
            p.min = ImVec2(std::min(p.min.x, v.pos.x), std::min(p.min.y, v.pos.y));
            p.max = ImVec2(std::max(p.max.x, v.pos.x), std::max(p.max.y, v.pos.y));
        }
    }
    return p;
}

// The top-left corner of the glyph drawn for a character, by its place in the font atlas.
std::optional<ImVec2> glyph_at(ImDrawData* dd, char32_t ch) {
    const ImFontGlyph* g = gui::Fonts::of_current().get(gui::Family::Monospace, 14)->FindGlyph(ImWchar(ch));
    for (int l = 0; l < dd->CmdListsCount; ++l)
        for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer)
            if (v.uv.x == g->U0 && v.uv.y == g->V0) return v.pos;
    return std::nullopt;
}

std::optional<float> glyph_x(ImDrawData* dd, char32_t ch) {
    auto at = glyph_at(dd, ch);
    return at ? std::optional(at->x) : std::nullopt;
}

class TermView : public ::testing::Test {
protected:
    void make(std::string_view bytes) {
        t = Terminal::demo(bytes);
        t->set_input_observer([this](std::string_view b) { sent += b; });
        show();
        show();  // the font size asked for is made after the first frame
        show();  // and the glyphs the second one asked for after it
    }
    void show(bool focused = true, bool right_to_left = false) {
        gui.frame([&](gui::FrameInput& input) {
            gui::begin_panel("pane", rect, theme.bg);
            response = t->show_with_id(input, rect, theme, right_to_left, focused, "term1", 14);
            gui::end_panel();
        });
    }
    // Events go in, then frames run until all of them were delivered.
    void send(std::vector<Event> events, int frames = 3) {
        for (auto& e : events) gui.push(std::move(e));
        for (int i = 0; i < frames; ++i) show();
    }
    float left() const { return std::floor(rect.x0 + 8); }
    float top() const { return std::floor(rect.y0 + 6); }
    ImVec2 at(int row, int col) const {
        return ImVec2(left() + (float(col) + 0.5f) * t->cell_size.width,
                      top() + (float(row) + 0.5f) * t->cell_size.height);
    }
    Event press(int row, int col, PointerButton b = PointerButton::Primary, gui::Modifiers mods = {}) {
        return Event::pointer_button(b, true, at(row, col).x, at(row, col).y, mods);
    }
    Event release(int row, int col, PointerButton b = PointerButton::Primary, gui::Modifiers mods = {}) {
        return Event::pointer_button(b, false, at(row, col).x, at(row, col).y, mods);
    }
    Event move(int row, int col) { return Event::pointer_moved(at(row, col).x, at(row, col).y); }
    Painted glyphs(gui::Color c) { return painted(gui.draw_data(), c, Kind::Glyph); }
    Painted fills(gui::Color c) { return painted(gui.draw_data(), c, Kind::Fill); }
    Painted any(gui::Color c) { return painted(gui.draw_data(), c, Kind::Any); }

    testing_support::HeadlessImGui gui{1800, 500};
    theme::Theme theme = theme::Theme::of(theme::ThemeName::Dark);
    gui::Rect rect{20, 10, 620, 310};
    std::unique_ptr<Terminal> t;
    ViewResponse response;
    std::string sent;
};

TEST_F(TermView, GridFollowsTheWidgetWithAMinimum) {
    make("");
    float cw = t->cell_size.width, ch = t->cell_size.height;
    EXPECT_EQ(ch, std::round(14 * 1.08f));
    EXPECT_EQ(t->cols, uint16_t(std::floor((rect.width() - 16) / cw)));
    EXPECT_EQ(t->rows, uint16_t(std::floor((rect.height() - 12) / ch)));
    EXPECT_EQ(t->lock_screen()->cols(), t->cols);
    EXPECT_EQ(t->lock_screen()->rows(), t->rows);
    rect = {20, 10, 20 + 16 + 9.5f * cw, 10 + 12 + 2.5f * ch};
    show();
    EXPECT_EQ(t->cols, 10);
    EXPECT_EQ(t->rows, 3);
}

TEST_F(TermView, TextInColourRunsOnTheGrid) {
    make("\x1b[31mred\x1b[1mBold\x1b[0m plain \x1b[2mdim");
    float cw = t->cell_size.width;
    Painted red = glyphs(gui::Color::hex(0xef6b73));
    EXPECT_EQ(red.vertices, 3 * 4);
    EXPECT_GE(red.min.x, left());
    EXPECT_LE(red.max.x, left() + 3 * cw + 1);
    Painted bright = glyphs(gui::Color::hex(0xff8a92));  // bold red is bright red
    EXPECT_EQ(bright.vertices, 4 * 4);
    EXPECT_GE(bright.min.x, left() + 3 * cw - 1);
    EXPECT_EQ(glyphs(theme.term_fg).vertices, 5 * 4);
    EXPECT_EQ(glyphs(theme.term_fg.scaled(0.6f)).vertices, 3 * 4);
}

TEST_F(TermView, WideCharacterBackgroundSpansTwoCellsAndItsGlyphIsCentred) {
    make("\x1b[44m中\x1b[0mx");
    float cw = t->cell_size.width;
    Painted bg = fills(gui::Color::hex(0x61afef));
    EXPECT_EQ(bg.vertices, 4);
    EXPECT_FLOAT_EQ(bg.min.x, left());
    EXPECT_NEAR(bg.max.x, left() + 2 * cw, 0.5f);
    // The glyph comes from a CJK face fontconfig finds, centred across both cells; "x" in the third.
    EXPECT_EQ(glyphs(theme.term_fg).vertices, 2 * 4);
    auto wide = glyph_x(gui.draw_data(), U'中');
    ASSERT_TRUE(wide);
    EXPECT_GT(*wide, left());
    EXPECT_LT(*wide, left() + 0.5f * cw);
    EXPECT_NEAR(*glyph_x(gui.draw_data(), U'x'), left() + 2 * cw, 1.5f);
}

TEST_F(TermView, CharacterInNoFaceIsTheReplacementMark) {
    make("a\U0010FFFDb");
    float cw = t->cell_size.width;
    auto mark = glyph_x(gui.draw_data(), U'\uFFFD');
    ASSERT_TRUE(mark);
    EXPECT_GE(*mark, left() + cw - 0.5f);
    EXPECT_LT(*mark, left() + 2 * cw);
}

TEST_F(TermView, CombiningMarksAreDrawnOnTheirCharacter) {
    // No character is x with an acute: the mark's ink goes over the x, in its cell. There is an
    // e with an acute: that one glyph is drawn.
    make("\x1b[31mx\xcc\x81\x1b[34me\xcc\x81\x1b[0m");
    float cw = t->cell_size.width;
    Painted red = glyphs(gui::Color::hex(0xef6b73));
    EXPECT_EQ(red.vertices, 2 * 4);
    auto x = glyph_at(gui.draw_data(), U'x');
    ASSERT_TRUE(x);
    EXPECT_LT(red.min.y, x->y - 1);
    EXPECT_GE(red.min.x, left() - 0.5f);
    EXPECT_LE(red.max.x, left() + cw + 0.5f);
    Painted blue = glyphs(gui::Color::hex(0x61afef));
    EXPECT_EQ(blue.vertices, 4);
    EXPECT_GE(blue.min.x, left() + cw - 0.5f);
    EXPECT_LE(blue.max.x, left() + 2 * cw + 0.5f);
    EXPECT_TRUE(glyph_at(gui.draw_data(), U'\u00e9'));
}

TEST_F(TermView, RightToLeftRowsInVisualOrderWithMirroredBrackets) {
    make("ab שלום (עולם)");
    float cw = t->cell_size.width;
    auto column_of = [&](char32_t ch) {
        auto x = glyph_x(gui.draw_data(), ch);
        return x ? int(std::floor((*x - left()) / cw)) : -1;
    };
    EXPECT_EQ(column_of(U'ש'), 3);  // text order without the flag
    EXPECT_EQ(column_of(U'('), 8);
    show(true, true);
    EXPECT_EQ(column_of(U'a'), 0);
    EXPECT_EQ(column_of(U'ש'), 13);  // where a right-to-left reader starts
    EXPECT_EQ(column_of(U'ם'), 4);   // the last letter of the second word, first from the left
    // The brackets turn with the text: the closing one comes first and is drawn as "(".
    EXPECT_EQ(column_of(U'('), 3);
    EXPECT_EQ(column_of(U')'), 8);
}

TEST_F(TermView, CursorFilledWhenFocusedOutlinedWhenNotHiddenWhenScrolledBack) {
    make("ab");
    gui::Color fill = theme.text.scaled(0.55f);
    Painted cursor = fills(fill);
    ASSERT_GT(cursor.vertices, 0);
    EXPECT_NEAR(cursor.centre_x(), at(0, 2).x, 1);
    show(false);
    EXPECT_EQ(fills(fill).vertices, 0);
    EXPECT_GT(any(theme.text_faint).vertices, 0);

    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
    t->lock_screen()->feed(lines);
    t->lock_screen()->set_view_offset(1);
    show();
    EXPECT_EQ(fills(fill).vertices, 0);
    EXPECT_GT(fills(theme.hover.scaled(0.95f)).vertices, 0);  // the notice's box
}

// The focused cursor stands out from the terminal's background in every skin (the retro one
// paints its interface text black, on a black terminal), in the interface's text colour wherever
// that showed.
TEST_F(TermView, FocusedCursorShowsInEverySkin) {
    using testing_support::contrast;
    const auto on_terminal = [&](gui::Color c) {
        const testing_support::Rgba p = testing_support::over(c, theme.term_bg);
        return IM_COL32(p.r, p.g, p.b, 255);
    };
    for (theme::ThemeName name : theme::kAllThemeNames) {
        theme = theme::Theme::of(name);
        SCOPED_TRACE(theme::label(name));
        make("ab");
        // The fill inside the empty cell after "ab" (its soft edge has no alpha).
        const ImVec2 centre = at(0, 2);
        const float half_w = t->cell_size.width / 2 + 0.5f, half_h = t->cell_size.height / 2 + 0.5f;
        const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        std::set<ImU32> fills;
        const ImDrawData* dd = gui.draw_data();
        for (int l = 0; l < dd->CmdListsCount; ++l)
            for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer)
                if (v.uv.x == white.x && v.uv.y == white.y && std::abs(v.pos.x - centre.x) <= half_w &&
                    std::abs(v.pos.y - centre.y) <= half_h && (v.col >> IM_COL32_A_SHIFT) != 0)
                    fills.insert(v.col);
        ASSERT_EQ(fills.size(), 1u) << "no cursor, or more than one fill";
        const auto channel = [&](int shift) { return std::uint8_t((*fills.begin() >> shift) & 0xff); };
        const gui::Color cursor = gui::Color::unmultiplied(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT),
                                                           channel(IM_COL32_B_SHIFT), channel(IM_COL32_A_SHIFT));
        const ImU32 background = on_terminal(theme.term_bg);
        EXPECT_GE(contrast(on_terminal(cursor), background), 3.0f);
        const gui::Color drawn_before = theme.text.scaled(0.55f);
        if (contrast(on_terminal(drawn_before), background) >= 3.0f) {
            EXPECT_EQ(*fills.begin(), drawn_before.to_imgui());
        }
    }
}

TEST_F(TermView, DragSelectsAndAClickClears) {
    make("first line\r\nsecond line");
    send({press(1, 2), move(0, 3), move(0, 5), release(0, 5)});
    EXPECT_EQ(t->selection_anchor, (GridCell{1, 2}));
    EXPECT_EQ(t->selection_end, (GridCell{0, 5}));
    EXPECT_EQ(t->selected_text(), " line\nsec");
    EXPECT_GT(fills(theme.accent.scaled(0.35f)).vertices, 0);
    send({press(1, 1), release(1, 1)});
    EXPECT_EQ(t->selected_text(), std::nullopt);
    EXPECT_TRUE(sent.empty());
}

TEST_F(TermView, MouseReportsWhenTheProgramAsks) {
    make("\x1b[?1002h\x1b[?1006h");
    send({press(2, 3), move(2, 4), move(2, 4), release(4, 6)});
    EXPECT_EQ(sent, "\x1b[<0;4;3M\x1b[<32;5;3M\x1b[<0;7;5m");
    EXPECT_FALSE(t->selection_anchor);
    sent.clear();
    send({press(1, 1, PointerButton::Secondary), release(1, 1, PointerButton::Secondary)});
    EXPECT_TRUE(sent.empty());  // the secondary button opens the menu
    EXPECT_TRUE(response.hovered);
    send({press(1, 1, PointerButton::Middle), release(1, 1, PointerButton::Middle)});
    EXPECT_EQ(sent, "\x1b[<1;2;2M\x1b[<1;2;2m");
}

TEST_F(TermView, ShiftSelectsEvenWhenTheProgramAsksForReports) {
    make("\x1b[?1000hhello world");
    gui::Modifiers shift{.shift = true};
    gui.push(Event::key_event(340 /* left shift */, true, shift));
    send({press(0, 0, PointerButton::Primary, shift), move(0, 4), release(0, 4, PointerButton::Primary, shift)});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(t->selected_text(), "hello");
}

TEST_F(TermView, ClassicReportsBeyondColumn223SendNothing) {
    rect = {0, 0, 1800, 100};
    make("\x1b[?1000h");
    ASSERT_GT(t->cols, 224);
    send({press(0, 223), release(0, 223)});
    EXPECT_TRUE(sent.empty());
    send({press(0, 222), release(0, 222)});
    EXPECT_EQ(sent, "\x1b[M\x20\xff\x21\x1b[M\x23\xff\x21");
}

TEST_F(TermView, WheelScrollsBackOrTalksToTheProgram) {
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    make(lines);
    gui.push(move(1, 1));
    // GLFW reports a notch as 1: three lines each.
    send({Event::scroll(0, 1), Event::scroll(0, 1)});
    EXPECT_EQ(t->lock_screen()->view_offset(), 6u);
    send({Event::scroll(0, -1)});
    EXPECT_EQ(t->lock_screen()->view_offset(), 3u);
    EXPECT_TRUE(sent.empty());

    t->lock_screen()->feed("\x1b[?1049h");  // an alternate-screen program without mouse reports
    send({Event::scroll(0, 1)});
    EXPECT_EQ(sent, "\x1b[A\x1b[A\x1b[A");
    sent.clear();
    send({Event::scroll(0, 10)});
    std::string twelve_ups;
    for (int i = 0; i < 12; ++i) twelve_ups += "\x1b[A";
    EXPECT_EQ(sent, twelve_ups);

    sent.clear();
    t->lock_screen()->feed("\x1b[?1000h\x1b[?1006h");
    send({Event::scroll(0, -2)});
    EXPECT_EQ(sent, "\x1b[<65;2;2M\x1b[<65;2;2M");  // one report a notch
}

TEST_F(TermView, LinksUnderThePointerWithSuper) {
    make("\x1b[?1000h\x1b[?1006hsee https://example.com/x. ok");
    gui::Modifiers super{.super = true};
    // As X11 reports them: a key event carries the modifiers held before it.
    gui.push(Event::key_event(343 /* left super */, true, {}));
    send({move(0, 8)});
    Painted underline = fills(theme.accent);
    ASSERT_GT(underline.vertices, 0);
    EXPECT_NEAR(underline.min.x, left() + 4 * t->cell_size.width, 1);
    EXPECT_NEAR(underline.max.x, left() + 25 * t->cell_size.width, 1);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    send({press(0, 8, PointerButton::Primary, super), release(0, 8, PointerButton::Primary, super)});
    ASSERT_TRUE(t->link_to_open);
    EXPECT_EQ(t->link_to_open->link, links::Link(links::Url{"https://example.com/x"}));
    EXPECT_TRUE(sent.empty());  // the program hears nothing of that click

    // Super let go: the link is plain text again, with no click or key in between.
    send({Event::key_event(343, false, super), move(0, 9)});
    EXPECT_EQ(fills(theme.accent).vertices, 0);
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

TEST_F(TermView, SecondaryClickRemembersTheLinkForTheMenu) {
    make("go to http://localhost:3000/ now");
    send({press(0, 10, PointerButton::Secondary)}, 1);
    EXPECT_TRUE(response.secondary_clicked);
    send({release(0, 10, PointerButton::Secondary)});
    EXPECT_FALSE(response.secondary_clicked);
    ASSERT_TRUE(t->menu_link);
    EXPECT_EQ(links::text(t->menu_link->link), "http://localhost:3000/");
    send({press(0, 1, PointerButton::Secondary), release(0, 1, PointerButton::Secondary)});
    EXPECT_FALSE(t->menu_link);
}

}  // namespace
}  // namespace term
