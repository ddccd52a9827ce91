// Sub-agent and conversation cards in whole headless frames, read from real session files in a
// temporary home: a sub-agent's card and its steps, closing it, and a conversation continued
// into a live tab that takes its card's place.
#include <gtest/gtest.h>

#include "app/board/extra_cards.h"
#include "app/board/view_math.h"
#include "app/panel_layout.h"
#include "app/topbar_layout.h"
#include "context/context.h"
#include "support/app_frames.h"
#include "support/eventually.h"
#include "support/file_times.h"
#include "support/session_records.h"

namespace fs = std::filesystem;
using testing_support::AppFrames;
using testing_support::assistant_record;
using testing_support::user_record;

namespace {

const std::string kSession = "11111111-2222-4333-8444-555555555555";
const std::string kOther = "99999999-8888-4777-8666-555555555555";

struct Cards : ::testing::Test {
    AppFrames f;
    fs::path sessions;

    void SetUp() override {
        app::Project& p = f.project_with({app::TabKind::Claude});
        p.canvas = true;
        p.tabs[0].session_id = kSession;
        p.tabs[0].compose = false;
        sessions = *context::sessions_dir(p.path);
    }
    app::Project& project() { return f.q->projects[0]; }
    app::board::BoardSave& board() { return project().board; }
    std::uint64_t now() const { return f.app.clock.ms; }
    gui::Rect area() const {
        return app::panel_rects({0, 0, 1440, 900},
                                {false, f.q->sidebar_width, std::nullopt, app::topbar_row_height(true)})
            .central;
    }
    gui::Rect rect_of(const std::vector<app::board::SubCardSave>& cards, const std::string& key) {
        const app::board::SubCardSave* c = app::board::find_key(cards, key);
        return c ? app::board::scaled_rect(area(), board(), *c) : gui::Rect{};
    }
    // A conversation of the project last written `age_ms` ago, past the 2,000 bytes a scan needs.
    void conversation(const std::string& id, const std::string& first_record, std::uint64_t age_ms) {
        testing_support::write_file(sessions / (id + ".jsonl"), testing_support::scannable_transcript(first_record));
        testing_support::set_mtime_ms(sessions / (id + ".jsonl"), now() - age_ms);
    }
    // The first conversation card moved to (1000, 200) and shown at zoom 0.5; its rectangle.
    gui::Rect first_conv_card_in_view() {
        board().conv_cards[0].x = 1000;
        board().conv_cards[0].y = 200;
        board().pan = {-300, 40};
        board().zoom = 0.5f;
        f.frames(2);
        return rect_of(board().conv_cards, board().conv_cards[0].key);
    }
    // Frames until the condition holds, the threads' results arriving between them.
    template <class Pred>
    bool frames_until(Pred pred) {
        return testing_support::eventually([&] {
            f.frames(1);
            return pred();
        });
    }
};

}  // namespace

TEST_F(Cards, ASubAgentFromItsTranscriptGetsACardBelowItsParentShowsItsStepsAndCanBeClosed) {
    fs::path dir = sessions / kSession / "subagents";
    testing_support::write_file(dir / "agent-a1.meta.json", R"({"agentType":"Explore","description":"Map the repo"})");
    testing_support::write_file(dir / "agent-a1.jsonl",
                                user_record(R"("Look around")") + "\n" +
                                    assistant_record(R"([{"type":"text","text":"Found **three** modules"}])") + "\n");
    testing_support::set_mtime_ms(dir / "agent-a1.jsonl", now() - 60'000);
    // As the housekeeping reads it.
    project().tabs[0].subagents = subagents::list_at(project().path, kSession, now());
    project().tabs[0].subagents_read_for = kSession;
    ASSERT_EQ(project().tabs[0].subagents.size(), 1u);
    board().zoom = 1.0f;
    f.frames(2);

    ASSERT_EQ(board().subs.size(), 1u);
    EXPECT_EQ(board().subs[0], (app::board::SubCardSave{"a1", 0, 620, 460, 340}));
    // Its steps are parsed off the UI thread and land in the step cache.
    fs::path transcript = dir / "agent-a1.jsonl";
    ASSERT_TRUE(frames_until([&] {
        std::lock_guard lock(f.q->step_cache->mutex);
        auto it = f.q->step_cache->entries.find(transcript);
        return it != f.q->step_cache->entries.end() && it->second.steps.size() == 2;
    }));

    // Bring the card into view and close it.
    board().pan = {40, -500};
    f.frames(2);
    gui::Rect r = rect_of(board().subs, "a1");
    // Its top strip moves it by the pointer's way over the zoom.
    f.imgui.push(gui::Event::pointer_moved(r.x0 + 30, r.y0 + 10));
    f.imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, true, r.x0 + 30, r.y0 + 10));
    f.frames(2);
    f.imgui.push(gui::Event::pointer_moved(r.x0 + 90, r.y0 + 10));
    f.frames(2);
    f.imgui.push(gui::Event::pointer_button(gui::PointerButton::Primary, false, r.x0 + 90, r.y0 + 10));
    f.frames(2);
    EXPECT_FLOAT_EQ(board().subs[0].x, 60);
    r = rect_of(board().subs, "a1");
    f.click(r.x1 - 16, r.y0 + 15.5f);
    EXPECT_EQ(board().hidden, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(app::board::helpers_label(board()), "Show closed");

    // Gone from the tab's list: its place and its hidden entry go too.
    project().tabs[0].subagents.clear();
    f.frames(1);
    EXPECT_TRUE(board().subs.empty());
    EXPECT_TRUE(board().hidden.empty());
}

TEST_F(Cards, AConversationCardContinuedBecomesALiveTabInItsPlace) {
    conversation(kOther,
                 user_record(R"("Fix the login page\nplease")") + "\n" +
                     assistant_record(R"([{"type":"text","text":"On it."}])"),
                 10 * 60'000);
    // The tab's own session is never a conversation card.
    conversation(kSession, user_record(R"("Mine")"), 60'000);

    ASSERT_TRUE(frames_until([&] { return !board().conv_cards.empty(); }));
    ASSERT_EQ(board().conv_cards.size(), 1u);
    EXPECT_EQ(board().conv_cards[0].key, kOther);
    gui::Rect r = first_conv_card_in_view();
    ASSERT_GT(r.height(), 95);
    f.click(r.x1 - 65, r.y1 - 17);  // "Continue here"
    ASSERT_EQ(project().tabs.size(), 2u);
    const app::Tab& tab = project().tabs[1];
    EXPECT_EQ(tab.kind, app::TabKind::Claude);
    EXPECT_EQ(tab.session_id, kOther);
    EXPECT_EQ(tab.title, "Fix the login page");
    EXPECT_TRUE(tab.custom_title);
    EXPECT_EQ(project().active_tab, 1u);
    EXPECT_EQ(f.q->focus_request, tab.id);
    const app::board::CardSave* card = nullptr;
    for (const auto& c : board().cards)
        if (c.id == tab.id) card = &c;
    ASSERT_TRUE(card);
    EXPECT_EQ(*card, (app::board::CardSave{tab.id, 1000, 200, 760, 480}));
    EXPECT_TRUE(board().conv_cards.empty());  // an open id now
    // Its agent resumes the conversation.
    EXPECT_NE(f.q->launch_command(project(), tab).find("--resume " + kOther), std::string::npos);
}

TEST_F(Cards, AnActiveConversationCannotBeContinuedAndOthersOffShowsNone) {
    conversation(kOther, user_record(R"("Busy elsewhere")"), 89'000);
    ASSERT_TRUE(frames_until([&] { return !board().conv_cards.empty(); }));
    gui::Rect r = first_conv_card_in_view();
    f.click(r.x1 - 65, r.y1 - 17);
    EXPECT_EQ(project().tabs.size(), 1u);

    board().show_convs = false;
    {
        std::lock_guard lock(f.q->conv_cache->mutex);
        f.q->conv_cache->entries.clear();
    }
    f.frames(2);
    std::lock_guard lock(f.q->conv_cache->mutex);
    EXPECT_TRUE(f.q->conv_cache->entries.empty());  // no scan started
}
