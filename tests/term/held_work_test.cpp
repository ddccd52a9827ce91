// What a program the agent opened shows is no work of the agent's, told from the looks that found it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "term/held_work.h"
#include "term/text_digest.h"

namespace term {
namespace {

struct Held {
    Activity activity;
    TypingAnswers typing;
    HeldWork held;
    Work told;
    bool was_held = false;  // at the last look

    // Output that leaves `text` on the screen.
    void show(const std::string& text, uint64_t ms) {
        held.drawing(activity, ms);
        if (!typing.seen(activity, TextDigest::of(text), ms, [&] { return text; })) return;
        if (auto w = held.output({activity.last_work_ms(), typing.own_work_ms()}, [&] { return text; })) told = *w;
    }
    // A look that found a program started at `since` (0: none), `stayed` long enough or not.
    void look(uint64_t ms, const std::string& text, uint64_t since, bool stayed = false) {
        HolderWatch::Found found;
        if (since) (stayed ? found.held : found.pending) = true;
        found.since_ms = since;
        found.gone = was_held && !since;
        was_held = found.held;
        if (auto w = held.looked(found, activity, typing, [&] { return text; })) told = *w;
    }
    // The agent works until 2 s; an editor it opened at 2.5 s draws `drawn` and holds from 3.6 s.
    void editor_holds(const std::string& drawn) {
        look(900, "", 0);
        show("hello\nworking", 2'000);
        look(2'600, "hello\nworking", 2'500);
        show(drawn, 2'700);
        look(3'600, drawn, 2'500, true);
    }
};

// The agent works until 2 s; an editor it opened starts at 2.5 s and draws at 3 s, before a look
// finds it; it counts as holding, redraws, and goes; the agent draws its screen again, then works
// anew.
TEST(HeldWork, WhatAProgramTheAgentOpenedShowsIsNoWork) {
    Held h;
    h.look(900, "", 0);
    h.show("hello", 1'000);
    h.show("hello\nworking", 2'000);
    EXPECT_EQ(h.told.all, 2'000u);
    h.look(2'990, "hello\nworking", 0);  // output after a quiet spell: looked at first
    h.show("~\n~\nprompt.md", 3'000);  // the editor, not yet found
    EXPECT_EQ(h.told.all, 3'000u);
    h.look(3'100, "~\n~\nprompt.md", 2'500);
    h.show("~\n~\nprompt.md 1", 4'000);
    EXPECT_EQ(h.told.all, 3'000u);
    h.look(4'100, "~\n~\nprompt.md 1", 2'500, true);
    EXPECT_EQ(h.told, (Work{2'000, 2'000}));
    h.show("~\n~\nprompt.md 2", 5'000);
    EXPECT_EQ(h.told, (Work{2'000, 2'000}));
    h.look(5'100, "~\n~\nprompt.md 2", 0);
    h.show("hello\nworking\n> ", 5'200);  // the agent's redraw
    EXPECT_EQ(h.told, (Work{2'000, 2'000}));
    h.look(5'300, "hello\nworking\n> ", 0);
    h.show("hello\nworking\n> answer", 7'000);
    EXPECT_EQ(h.told, (Work{7'000, 7'000}));
}

// On a busy machine the agent draws its screen again seconds after a look found its editor gone:
// that is still its redraw, no work; what it does after is.
TEST(HeldWork, ARedrawLongAfterTheProgramLeftIsNoWork) {
    Held h;
    h.editor_holds("~\n~\nprompt.md");
    EXPECT_EQ(h.told, (Work{2'000, 2'000}));
    h.look(4'000, "~\n~\nprompt.md", 0);
    h.look(4'200, "~\n~\nprompt.md", 0);
    h.show("", 6'000);  // cleared, then drawn again
    h.show("hello\nworking\n> ", 6'010);
    EXPECT_EQ(h.told, (Work{2'000, 2'000}));
    h.show("hello\nworking\n> answer", 8'000);
    EXPECT_EQ(h.told, (Work{8'000, 8'000}));
}

// The editor's last line, written as it ended, is read after the look that found it gone: its own
// still, as is the agent's redraw that follows before the next look.
TEST(HeldWork, WhatAProgramWroteAsItEndedIsItsOwn) {
    Held h;
    h.editor_holds("~\n~\nediting, 1");
    h.look(4'000, "~\n~\nediting, 1", 0);
    h.show("~\n~\nediting, 2", 4'010);    // its last line
    h.show("hello\nworking\n> ", 4'100);  // the agent's redraw
    h.look(4'200, "hello\nworking\n> ", 0);
    EXPECT_EQ(h.told, (Work{2'000, 2'000}));
    h.show("hello\nworking\n> answer", 6'000);
    EXPECT_EQ(h.told, (Work{6'000, 6'000}));
}

// A command that reads the terminal for a moment (a size query) takes nothing: what came while it
// was there is told once it has gone.
TEST(HeldWork, AShortCommandTakesNothing) {
    Held h;
    h.show("a", 1'000);
    h.look(1'550, "a", 1'500);
    EXPECT_EQ(h.told.all, 1'000u);
    h.show("a b", 1'600);
    EXPECT_EQ(h.told.all, 1'000u);
    h.look(1'750, "a b", 0);
    EXPECT_EQ(h.told, (Work{1'600, 1'600}));
}

}  // namespace
}  // namespace term
