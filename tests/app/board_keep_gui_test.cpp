// A board arranged by hand survives a restart: the saved places of sub-agent and conversation
// cards and the closed sub-agent cards are kept through the first frames, before the housekeeping
// has read any sub-agent list and before the first conversation scan has come back, and through
// the saves of that time; once read, only what is really gone is forgotten. Real session files in
// a temporary home, a saved state.json, the program started on it and whole headless frames.
#include <gtest/gtest.h>

#include <chrono>

#include "app/board/board_save.h"
#include "app/conv_cache.h"
#include "app/record_io.h"
#include "app/save_file.h"
#include "context/context.h"
#include "support/eventually.h"
#include "support/fake_agents.h"
#include "support/file_times.h"
#include "support/headless_imgui.h"
#include "support/session_records.h"
#include "support/temp_home.h"
#include "support/test_app.h"
#include "term/terminal.h"

namespace app::board {
// A failed comparison shows the board as state.json holds it.
void PrintTo(const BoardSave& b, std::ostream* out) { *out << app::record::write_pretty(b); }
}  // namespace app::board

namespace fs = std::filesystem;
using app::board::BoardSave;
using app::board::SubCardSave;
using namespace std::chrono_literals;
using testing_support::assistant_record;
using testing_support::user_record;

namespace {

const std::string kSession = "11111111-2222-4333-8444-555555555555";
const std::string kOlder = "22222222-2222-4333-8444-555555555555";
const std::string kNewer = "33333333-2222-4333-8444-555555555555";
const std::string kClosedConv = "44444444-2222-4333-8444-555555555555";

// The board as the user left it: a sub-agent card moved and resized, one closed, two
// conversation cards moved out of the scan's newest-first order, one conversation card closed.
// `order` is left empty: the board view fills it, which shows that it ran.
BoardSave arranged() {
    BoardSave b;
    b.pan = {-120, 30};
    b.zoom = 0.5f;
    b.cards = {{1, 0, 0, 760, 480}, {2, 800, 0, 760, 480}, {3, 1600, 0, 760, 480}};
    b.subs = {{"moved", 1900, 1500, 500, 360}, {"closed", 484, 620, 460, 340}};
    b.hidden = {"closed"};
    b.conv_cards = {{kOlder, 2600, 1400, 600, 450}, {kNewer, 2600, 2000, 520, 400}};
    b.hidden_convs = {kClosedConv};
    return b;
}

struct BoardKeep : ::testing::Test {
    testing_support::TempHome home;
    testing_support::TestApp app;
    testing_support::HeadlessImGui imgui{1440, 900};
    fs::path folder = home.root() / "site";
    fs::path sessions;
    std::unique_ptr<app::Quillmesh> q;

    void SetUp() override {
        fs::create_directories(folder);
        sessions = *context::sessions_dir(folder.string());
        // The tab's own conversation and its sub-agents, written half an hour ago (finished,
        // still listed).
        conversation(kSession, user_record(R"("Build the thing")"), 40 * 60'000);
        for (const char* id : {"moved", "closed", "fresh"}) sub_agent(id, 30 * 60'000);
        conversation(kOlder, user_record(R"("Older work")"), 3 * 3'600'000);
        conversation(kNewer, user_record(R"("Newer work")"), 20 * 60'000);
        conversation(kClosedConv, user_record(R"("Closed one")"), 2 * 3'600'000);

        app::SaveFile saved;
        saved.settings.claude_cmd = testing_support::fake_agent("claude").string();
        saved.next_id = 4;
        app::ProjectSave p;
        p.name = "site";
        p.path = folder.string();
        p.canvas = true;
        app::TabSave claude;
        claude.id = 1;
        claude.title = "lead";
        claude.session_id = kSession;
        claude.compose = false;
        app::TabSave shell;  // nothing to read
        shell.id = 2;
        shell.title = "shell";
        shell.kind = app::TabKind::Shell;
        shell.compose = false;
        app::TabSave no_session;  // a Claude tab whose agent has not chosen its session: nothing to read
        no_session.id = 3;
        no_session.title = "new";
        no_session.compose = false;
        p.tabs = {claude, shell, no_session};
        p.board = arranged();
        saved.projects = {p};
        testing_support::write_file(home.data() / "state.json", app::write_state(saved));

        q = app.start();
        ASSERT_EQ(q->projects.size(), 1u);
        ASSERT_EQ(q->projects[0].board, arranged());
        // The tabs' terminals stand in for their processes: nothing runs.
        for (app::Tab& tab : q->projects[0].tabs) tab.terminal = term::Terminal::blank();
    }

    void sub_agent(const std::string& id, std::uint64_t age_ms) {
        fs::path dir = sessions / kSession / "subagents";
        auto meta = testing_support::write_file(dir / ("agent-" + id + ".meta.json"),
                                                R"({"agentType":"Explore","description":"Helper )" + id + R"("})");
        auto log = testing_support::write_file(
            dir / ("agent-" + id + ".jsonl"), user_record(R"("Look around")", true) + "\n" +
                                                  assistant_record(R"([{"type":"text","text":"Done."}])", true) + "\n");
        testing_support::set_mtime_ms(meta, app.clock.ms - age_ms);
        testing_support::set_mtime_ms(log, app.clock.ms - age_ms);
    }
    void remove_sub_agent(const std::string& id) {
        fs::path dir = sessions / kSession / "subagents";
        fs::remove(dir / ("agent-" + id + ".meta.json"));
        fs::remove(dir / ("agent-" + id + ".jsonl"));
    }
    // A conversation of the project, past the 2,000 bytes a scan needs.
    void conversation(const std::string& id, const std::string& first_record, std::uint64_t age_ms) {
        testing_support::write_file(sessions / (id + ".jsonl"), testing_support::scannable_transcript(first_record));
        testing_support::set_mtime_ms(sessions / (id + ".jsonl"), app.clock.ms - age_ms);
    }

    void frames(int n) {
        imgui.frames(n, [&](gui::FrameInput& input) { q->ui(imgui.context(), input); });
    }
    template <class Pred>
    bool frames_until(Pred pred) {
        return testing_support::eventually([&] {
            frames(1);
            return pred();
        });
    }
    BoardSave& board() { return q->projects[0].board; }
    BoardSave saved_board() {
        q->save();
        q->wait_for_saves();
        auto file = app::read_state(testing_support::read_file(home.data() / "state.json"));
        EXPECT_TRUE(file);
        return file && !file->projects.empty() ? file->projects[0].board : BoardSave{};
    }
    // The conversation scan of the project as if it were still on its way: no scan starts.
    void hold_scan(bool hold) {
        std::lock_guard lock(q->conv_cache->mutex);
        q->conv_cache->entries[folder.string()].busy = hold;
    }
    bool scanned() {
        std::lock_guard lock(q->conv_cache->mutex);
        auto it = q->conv_cache->entries.find(folder.string());
        return it != q->conv_cache->entries.end() && it->second.loaded;
    }
};

// What the user arranged, with the card order the board view adds.
BoardSave arranged_as_shown() {
    BoardSave b = arranged();
    b.order = {1, 2, 3};
    return b;
}

}  // namespace

TEST_F(BoardKeep, ArrangedCardsSurviveTheStartAndOnlyReallyGoneOnesAreForgotten) {
    // The first frames: no sub-agent list read, no scan back.
    hold_scan(true);
    frames(3);
    EXPECT_EQ(board().order, (std::vector<std::uint64_t>{1, 2, 3}));  // the board view ran
    EXPECT_FALSE(q->projects[0].tabs[0].subagents_known());
    EXPECT_TRUE(q->projects[0].tabs[0].subagents.empty());
    EXPECT_FALSE(scanned());
    EXPECT_EQ(board(), arranged_as_shown());
    EXPECT_EQ(saved_board(), arranged_as_shown());

    // The first scan comes back: the listed conversations keep their places, the closed one
    // stays closed.
    hold_scan(false);
    ASSERT_TRUE(frames_until([&] { return scanned(); }));
    frames(2);
    EXPECT_EQ(board(), arranged_as_shown());

    // The housekeeping reads the sub-agent list: every saved place and the closed card are kept;
    // the sub-agent without a saved place gets the first free spot below its parent.
    app.clock.advance(1501ms);
    frames(2);
    ASSERT_TRUE(q->projects[0].tabs[0].subagents_known());
    ASSERT_EQ(q->projects[0].tabs[0].subagents.size(), 3u);
    BoardSave expected = arranged_as_shown();
    expected.subs.push_back({"fresh", 0, 620, 460, 340});
    EXPECT_EQ(board(), expected);
    EXPECT_EQ(saved_board(), expected);

    // Later the closed sub-agent and the older conversation are really gone: they are forgotten,
    // the rest keeps its place.
    remove_sub_agent("closed");
    fs::remove(sessions / (kOlder + ".jsonl"));
    app.clock.advance(10'001ms);
    ASSERT_TRUE(frames_until([&] { return board().conv_cards.size() == 1; }));
    frames(2);
    expected.subs = {{"moved", 1900, 1500, 500, 360}, {"fresh", 0, 620, 460, 340}};
    expected.hidden.clear();
    expected.conv_cards = {{kNewer, 2600, 2000, 520, 400}};
    EXPECT_EQ(board(), expected);
    EXPECT_EQ(saved_board(), expected);
}

// The user quits within the first second and starts again: the exit save writes the board as it
// was read, and the next start keeps it through its own first reads.
TEST_F(BoardKeep, AQuitBeforeTheFirstReadsWritesTheArrangementAndTheNextStartKeepsIt) {
    hold_scan(true);
    frames(2);
    EXPECT_FALSE(q->projects[0].tabs[0].subagents_known());
    q->on_exit();
    q.reset();
    auto file = app::read_state(testing_support::read_file(home.data() / "state.json"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->projects.at(0).board, arranged_as_shown());

    q = app.start();
    for (app::Tab& tab : q->projects[0].tabs) tab.terminal = term::Terminal::blank();
    EXPECT_EQ(board(), arranged_as_shown());
    ASSERT_TRUE(frames_until([&] { return scanned(); }));
    app.clock.advance(1501ms);
    frames(2);
    ASSERT_TRUE(q->projects[0].tabs[0].subagents_known());
    BoardSave expected = arranged_as_shown();
    expected.subs.push_back({"fresh", 0, 620, 460, 340});
    EXPECT_EQ(board(), expected);
}
