// What the message box sends, before any agent answers: claude gets the text and Enter at once,
// codex the text alone, and a message codex never shows is told and put back into the box.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

using app::TabKind;

namespace {

struct BoxMessage : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    std::unique_ptr<app::Quillmesh> q;
    std::vector<std::string> typed;  // what went to the terminal

    // What the box sends, as the frame carries it out.
    void send(const app::Tab& tab, std::string text) {
        std::vector<app::Action> actions{app::Action::Submit{std::move(text), tab.id}};
        q->run_actions(actions);
    }
    // A tab of `kind` on a terminal with no program that shows codex's input box: nothing typed into
    // it ever shows.
    app::Tab& tab_of(TabKind kind) {
        q.reset();
        q = app.start();
        app::Project p = app::Project::for_folder(home.root().string());
        app::Tab t;
        t.id = 1;
        t.kind = kind;
        t.title = "agent";
        t.custom_title = true;
        t.terminal = term::Terminal::demo("\u203a Ask Codex to do anything");
        t.terminal->set_input_observer([this](std::string_view bytes) { typed.emplace_back(bytes); });
        p.tabs.push_back(std::move(t));
        q->projects.push_back(std::move(p));
        return q->projects[0].tabs[0];
    }
};

}  // namespace

TEST_F(BoxMessage, ClaudeGetsEnterRightBehindTheTextCodexWaitsForTheText) {
    struct Case {
        TabKind kind;
        std::vector<std::string> typed;
        std::size_t waiting;
    } cases[] = {
        {TabKind::Claude, {"fix the tests", "\r"}, 0},
        {TabKind::Codex, {"fix the tests"}, 1},
    };
    for (const auto& c : cases) {
        typed.clear();
        app::Tab& tab = tab_of(c.kind);
        send(tab, "fix the tests \n");
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(tab.box_messages.size(), c.waiting);
    }
}

TEST_F(BoxMessage, AMessageCodexNeverShowsGoesBackIntoTheBoxWithWhatWaitedBehindIt) {
    app::Tab& tab = tab_of(TabKind::Codex);
    send(tab, "first");
    send(tab, "second\nin two lines");
    tab.message.set_text("a draft");
    q->tick();
    app.clock.ms += 29'000;
    q->tick();
    EXPECT_EQ(tab.box_messages.size(), 2u);
    EXPECT_FALSE(q->notice);

    app.clock.ms += 1'000;
    q->tick();
    EXPECT_TRUE(tab.box_messages.empty());
    EXPECT_EQ(typed, std::vector<std::string>{"first"});
    EXPECT_EQ(tab.message.utf8(), "first\nsecond\nin two lines\na draft");
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "The message to agent was not sent; it is back in the message box.");
}
