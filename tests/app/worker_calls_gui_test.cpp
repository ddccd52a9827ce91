// The workers' tool calls as the frame answers them, and the approval dialog, on a main struct in
// screenshot mode (no process starts, nothing is saved) with calls handed in directly.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/worker_ask.h"
#include "bidi/bidi.h"
#include "context/context.h"
#include "support/app_frames.h"
#include "support/session_records.h"
#include "workers/call.h"

using nlohmann::json;
using testing_support::AppFrames;

namespace {

using namespace std::chrono_literals;

// A call as a connection thread would hand it over, and the end its answer arrives at.
struct SentCall {
    // The sending end of this receiver goes into the call, so the SentCall must outlive the call
    // for its answer to arrive anywhere.
    workers::ReplyReceiver receiver;
    // Waits zero milliseconds, so it returns only an answer already sent; an empty optional means
    // the call is still pending, as it is while an approval dialog waits.
    std::optional<workers::Answer> answer() { return receiver.wait_for(0ms); }
};

// Each test starts with one project holding a Claude tab (the lead) and a Shell tab, in that
// order.
struct WorkerCalls : ::testing::Test {
    AppFrames f;
    std::uint64_t lead = 0;

    WorkerCalls() {
        // With asking off, start_worker is answered inside answer_worker_call with no dialog; the
        // Approval fixture below turns it back on.
        f.q->settings.workers_ask = false;
        app::Project& p = f.project_with({app::TabKind::Claude, app::TabKind::Shell});
        lead = p.tabs[0].id;
    }
    app::Project& project() { return f.q->projects[0]; }

    // Hands the call over the way a connection thread would, with json(1) as the request id, and
    // returns the SentCall so the caller can read a late answer or withdraw.
    std::unique_ptr<SentCall> send(std::uint64_t from, const std::string& tool, json args = json::object()) {
        auto sent = std::make_unique<SentCall>();
        f.q->answer_worker_call({tool, std::move(args), from, sent->receiver.sender(), json(1)});
        return sent;
    }
    // The answer of a call answered at once.
    workers::Answer call(std::uint64_t from, const std::string& tool, json args = json::object()) {
        // The SentCall is a temporary here, which works only because its answer is read in the
        // same expression.
        auto answer = send(from, tool, std::move(args))->answer();
        EXPECT_TRUE(answer) << tool << " was not answered";
        // A placeholder error string keeps the caller's checks running after the failure above is
        // reported.
        return answer.value_or(workers::Answer(std::string("(none)")));
    }
    json ok(std::uint64_t from, const std::string& tool, json args = json::object()) {
        auto answer = call(from, tool, std::move(args));
        // An error string here counts as a test failure, and null json is returned so the lookup
        // that follows still has something to index.
        if (auto* error = std::get_if<std::string>(&answer)) ADD_FAILURE() << tool << ": " << *error;
        return std::holds_alternative<json>(answer) ? std::get<json>(answer) : json();
    }
    std::string error(std::uint64_t from, const std::string& tool, json args = json::object()) {
        auto answer = call(from, tool, std::move(args));
        EXPECT_TRUE(std::holds_alternative<std::string>(answer)) << tool;
        // Gives an empty string when the call unexpectedly succeeded, after the check above has
        // already failed.
        return std::holds_alternative<std::string>(answer) ? std::get<std::string>(answer) : "";
    }
    // The task is "do " plus the title, so start(lead, "Build") sends task "do Build", which later
    // checks read back as the worker's first prompt.
    std::uint64_t start(std::uint64_t from, const std::string& title, json more = json::object()) {
        more["title"] = title;
        more["task"] = "do " + title;
        return ok(from, "start_worker", more)["worker_id"].get<std::uint64_t>();
    }
    std::vector<std::uint64_t> ids() {
        // Ids in tab order, which is the order insertion and list_workers are checked against.
        std::vector<std::uint64_t> out;
        for (const app::Tab& t : project().tabs) out.push_back(t.id);
        return out;
    }
};

}  // namespace

// A caller id with no open tab is refused before the tool name is looked at, so an unknown tool
// from tab 999 still gets the caller message; an empty name is reported as "Unknown tool .".
TEST_F(WorkerCalls, ACallerThatIsGoneComesBeforeEverything) {
    EXPECT_EQ(error(999, "no_such_tool"), "This tab is no longer open.");
    EXPECT_EQ(error(999, "list_workers"), "This tab is no longer open.");
    EXPECT_EQ(error(lead, "frob"), "Unknown tool frob.");
    EXPECT_EQ(error(lead, ""), "Unknown tool .");
}

TEST_F(WorkerCalls, StartPlacesTheWorkerAfterTheLeadsLastWorker) {
    const std::uint64_t shell = project().tabs[1].id;
    // The shell tab is made active so the test can check that a new worker does not steal focus.
    project().active_tab = 1;  // the shell tab stays the active one
    // Title and task are trimmed, and a role that is only spaces comes back as null in the answer.
    json first = ok(lead, "start_worker", {{"title", "  Review  "}, {"task", " check it "}, {"role", "  "}});
    EXPECT_EQ(first, (json{{"role", nullptr}, {"title", "Review"}, {"worker_id", first["worker_id"]}}));
    const std::uint64_t a = first["worker_id"];
    std::uint64_t b = start(lead, "Build", {{"role", "Builder of very many things indeed"}});
    // Both workers go after the lead's last worker and before the shell, giving lead, a, b, shell.
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{lead, a, b, shell}));
    // Checked by id because the shell's index moved from 1 to 3 while it stayed the active tab.
    EXPECT_EQ(project().tabs[project().active_tab].id, shell);

    // Set only after a and b exist, so the rtl check on c shows the flag is taken from the lead
    // when each worker starts.
    project().tabs[0].rtl = true;
    const app::Tab& w = project().tabs[2];
    EXPECT_EQ(w.kind, app::TabKind::Claude);
    EXPECT_EQ(w.title, "Build");
    EXPECT_TRUE(w.custom_title);
    EXPECT_EQ(w.parent, lead);
    EXPECT_EQ(w.first_prompt, "do Build");
    // The 34-character role is cut to its first 24 characters.
    EXPECT_EQ(w.role, "Builder of very many thi");  // 24 characters
    EXPECT_TRUE(w.compose);
    EXPECT_TRUE(w.transcript);
    // No agent session exists yet for a worker that has not run.
    EXPECT_FALSE(w.session_id);
    std::uint64_t c = start(lead, "Third");
    EXPECT_TRUE(f.q->find_tab(c)->rtl);  // copied from the lead
}

TEST_F(WorkerCalls, ListShowsOnlyTheCallersWorkersInItsProjectInTabOrder) {
    EXPECT_EQ(ok(lead, "list_workers"), (json{{"workers", json::array()}}));
    // The shell tab at index 1 calls here as a second lead with workers of its own.
    const std::uint64_t other_lead = project().tabs[1].id;
    std::uint64_t a = start(lead, "A", {{"role", "QA"}});
    std::uint64_t theirs = start(other_lead, "Theirs");
    std::uint64_t b = start(lead, "B");
    // A tab of another project naming the lead is no worker of this project's list.
    f.project_with({app::TabKind::Claude}, "elsewhere").tabs[0].parent = lead;
    // Move b in front of a: the list follows the tabs.
    auto& tabs = project().tabs;
    // Tabs at this point are lead, a, b, shell, theirs, since b went after a, the lead's last
    // worker.
    auto at_b = std::find_if(tabs.begin(), tabs.end(), [&](const app::Tab& t) { return t.id == b; });
    // Rotating the range [a, b] puts b at index 1, so the tabs read lead, b, a, shell, theirs.
    std::rotate(tabs.begin() + 1, at_b, at_b + 1);

    // Two entries: theirs belongs to the other lead, and the tab in the "elsewhere" project is
    // left out despite naming the lead as its parent.
    json list = ok(lead, "list_workers")["workers"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["worker_id"], b);
    // A worker that never ran shows status "not started" and an empty reply start.
    EXPECT_EQ(
        list[1],
        (json{
            {"worker_id", a}, {"title", "A"}, {"role", "QA"}, {"status", "not started"}, {"latest_reply_start", ""}}));
    EXPECT_NE(list[0]["worker_id"], theirs);
}

// Every malformed, foreign or unknown id gets the same message from each of the four tools, so
// none of them says which kind of id was wrong.
TEST_F(WorkerCalls, OnlyTheLeadsOwnWorkersCanBeAddressed) {
    const std::uint64_t other_lead = project().tabs[1].id;
    std::uint64_t mine = start(lead, "Mine");
    std::uint64_t theirs = start(other_lead, "Theirs");
    const std::string none = "No worker of yours has that id.";
    struct Case {
        const char* what;
        json id;
    } cases[] = {
        {"a text", std::to_string(mine)},
        {"negative", -1},
        {"fraction", 1.5},
        {"missing", nullptr},
        {"the caller", lead},
        {"another lead's worker", theirs},
        {"no such tab", 4242},
    };
    // The message argument is sent to all four tools, including those that do not need it.
    for (const char* tool : {"read_worker", "message_worker", "retry_worker", "stop_worker"})
        for (const auto& c : cases) {
            json args{{"message", "hi"}};
            // The "missing" case leaves worker_id out of the arguments altogether rather than
            // sending null.
            if (!c.id.is_null()) args["worker_id"] = c.id;
            EXPECT_EQ(error(lead, tool, args), none) << tool << ", " << c.what;
        }
    // Lead, shell, mine and theirs are all still open, so no stop_worker went through.
    EXPECT_EQ(ids().size(), 4u);  // nothing was stopped

    // A worker closed before its call is taken is gone the same way.
    f.q->close_tab(mine);
    // A closed worker's id is refused with the same message as an id that never existed.
    EXPECT_EQ(error(lead, "message_worker", {{"worker_id", mine}, {"message", "hi"}}), none);
}

// The ninth start is refused while eight workers are open.
TEST_F(WorkerCalls, EightWorkersAtMostUntilOneIsStopped) {
    std::vector<std::uint64_t> workers;
    for (int i = 0; i < 8; ++i) workers.push_back(start(lead, "W" + std::to_string(i)));
    json ninth{{"title", "W9"}, {"task", "x"}};
    EXPECT_EQ(error(lead, "start_worker", ninth), "This agent already has 8 workers; stop one first.");

    // Stopping a worker closes its tab, as the next check shows, and that frees one of the eight
    // places.
    EXPECT_EQ(ok(lead, "stop_worker", {{"worker_id", workers[3]}}), (json{{"stopped", true}}));
    EXPECT_FALSE(f.q->find_tab(workers[3]));
    EXPECT_TRUE(std::holds_alternative<json>(call(lead, "start_worker", ninth)));
}

// The settings check comes first: once workers are switched off, even a worker caller gets the
// switched-off message rather than the one about workers starting workers.
TEST_F(WorkerCalls, StartChecksSeeTheCallerAndTheSettings) {
    std::uint64_t worker = start(lead, "W");
    json args{{"title", "T"}, {"task", "x"}};
    EXPECT_EQ(error(worker, "start_worker", args), "Workers can't start workers of their own; tell your lead instead.");
    f.q->settings.workers_enabled = false;
    EXPECT_EQ(error(worker, "start_worker", args), "Workers are switched off in Quillmesh's Settings.");
    // Switched off, a lead still reaches the workers it has.
    EXPECT_EQ(ok(lead, "list_workers")["workers"].size(), 1u);
    // With workers off, the NUL in the task is never reached; switched back on, the same arguments
    // hit the NUL check.
    EXPECT_EQ(error(lead, "start_worker", {{"title", "T"}, {"task", std::string("a\0b", 3)}}),
              "Workers are switched off in Quillmesh's Settings.");
    f.q->settings.workers_enabled = true;
    EXPECT_EQ(error(lead, "start_worker", {{"title", "T"}, {"task", std::string("a\0b", 3)}}),
              "The title and task can't hold a NUL character.");
}

// Every refusal here gets one shared message, whether the worker has no terminal or the message is
// unusable.
TEST_F(WorkerCalls, MessagesNeedARunningAgent) {
    std::uint64_t w = start(lead, "W");
    const std::string refused = "That worker isn't running, or the message is empty.";
    // A worker with no terminal is not running, so even a plain message is refused.
    EXPECT_EQ(error(lead, "message_worker", {{"worker_id", w}, {"message", "hello"}}), refused);  // no terminal

    app::Tab& tab = *f.q->find_tab(w);
    tab.terminal = term::Terminal::blank();
    std::string typed;
    // The observer records every byte sent to the terminal, so the final check proves nothing was
    // typed at all.
    tab.terminal->set_input_observer([&](std::string_view bytes) { typed += bytes; });
    // A blank message, a number and one made only of control bytes are all treated as empty.
    EXPECT_EQ(error(lead, "message_worker", {{"worker_id", w}, {"message", "   "}}), refused);
    EXPECT_EQ(error(lead, "message_worker", {{"worker_id", w}, {"message", 5}}), refused);
    EXPECT_EQ(error(lead, "message_worker", {{"worker_id", w}, {"message", "\x1b\x07\x01"}}), refused);
    // A terminal with no agent in it takes nothing either.
    EXPECT_NE(error(lead, "message_worker", {{"worker_id", w}, {"message", "touch x"}}).find("nothing was typed"),
              std::string::npos);
    // Not one of the refused messages, including the one meant for a terminal with no agent,
    // reached the terminal's input.
    EXPECT_EQ(typed, "");
}

// Before any session exists, read_worker gives an empty reply and the status "not started".
TEST_F(WorkerCalls, ReadGivesTheLatestReplyAndTheStatus) {
    std::uint64_t w = start(lead, "W");
    json read{{"worker_id", w}};
    EXPECT_EQ(ok(lead, "read_worker", read), (json{{"latest_reply", ""}, {"status", "not started"}, {"worker_id", w}}));

    app::Tab& tab = *f.q->find_tab(w);
    // With a session id set, the reply is read from that id's .jsonl file in the project's
    // sessions folder.
    tab.session_id = "0b7c2f4e-1111-4a2b-9c3d-5e6f7a8b9c0d";
    auto file = *context::sessions_dir(project().path) / (*tab.session_id + ".jsonl");
    std::string long_reply;
    // 20,010 copies of a two-byte letter, ten more than the reply limit, so the cut can be seen.
    for (int i = 0; i < 20'010; ++i) long_reply += "\u05d0";
    // The text reply is followed by a tool_use record with no text, and the latest reply is still
    // taken from the text record.
    testing_support::write_file(
        file, testing_support::assistant_record(json::array({{{"type", "text"}, {"text", long_reply}}}).dump()) + "\n" +
                  testing_support::assistant_record(R"([{"type":"tool_use","name":"Bash"}])") + "\n");
    // A blank terminal with no output makes the status "starting".
    tab.terminal = term::Terminal::blank();  // started, no output yet
    json answer = ok(lead, "read_worker", read);
    EXPECT_EQ(answer["status"], "starting");
    // The reply is cut to 20,000 letters, which is 40,000 bytes, so no letter is split.
    EXPECT_EQ(answer["latest_reply"], long_reply.substr(0, 2 * 20'000));  // 20,000 two-byte letters
    // list_workers carries only the first 300 letters of the same reply.
    EXPECT_EQ(ok(lead, "list_workers")["workers"][0]["latest_reply_start"], long_reply.substr(0, 2 * 300));
}

// Retry drops the worker's terminal but keeps it in place under the same lead.
TEST_F(WorkerCalls, RetryDropsTheTerminal) {
    std::uint64_t w = start(lead, "W");
    f.q->find_tab(w)->terminal = term::Terminal::blank();
    EXPECT_EQ(ok(lead, "retry_worker", {{"worker_id", w}}), (json{{"restarted", true}}));
    EXPECT_FALSE(f.q->find_tab(w)->terminal);  // screenshot mode starts no process
    EXPECT_EQ(f.q->find_tab(w)->parent, lead);
}

// ---- approval ----------------------------------------------------------------------------------

namespace {

// Asking is back on, and a second project "other" holds one Claude tab that acts as a second lead;
// the first project is made active.
struct Approval : WorkerCalls {
    Approval() {
        f.q->settings.workers_ask = true;
        f.project_with({app::TabKind::Claude}, "other");
        f.q->active = 0;
    }
    std::uint64_t second_lead() { return f.q->projects[1].tabs[0].id; }
    // The role " QA " has spaces around it so the tests can see it come back trimmed.
    std::unique_ptr<SentCall> ask(std::uint64_t from, const std::string& title) {
        return send(from, "start_worker", {{"title", title}, {"task", "the task of " + title}, {"role", " QA "}});
    }
    // Gives the dialog only if it was active in the latest frame, so a dialog that has closed
    // reads as null.
    ImGuiWindow* dialog() {
        ImGuiWindow* w = ImGui::FindWindowByName("worker-ask");
        return w && w->Active ? w : nullptr;
    }
    // The centre of one of the dialog's three buttons, worked out from its bottom row.
    ImVec2 button(int which) {
        ImGuiWindow* w = dialog();
        const ImGuiStyle& style = ImGui::GetStyle();
        auto width = [&](const char* label, float least) {
            return std::max(least, ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x);
        };
        float widths[] = {width("Allow", 80), width("Allow all from this agent", 0), width("Don't allow", 0)};
        float x = w->Pos.x + style.WindowPadding.x;
        for (int i = 0; i < which; ++i) x += widths[i] + style.ItemSpacing.x;
        float y = w->Pos.y + w->Size.y - style.WindowPadding.y - 15;
        return {x + widths[which] / 2, y};
    }
    void press(int which) {
        ImVec2 at = button(which);
        f.click(at.x, at.y);
    }
};

}  // namespace

// Requests from two leads queue in the order they arrived, and the dialog shows the first.
TEST_F(Approval, TwoLeadsAskInTurnAndAllowAllLetsTheNextThrough) {
    auto first = ask(lead, "Review");
    auto second = ask(second_lead(), "Tests");
    ASSERT_EQ(f.q->worker_requests.size(), 2u);
    EXPECT_EQ(f.q->worker_requests[0].title, "Review");

    // Two frames are run before the dialog is checked for.
    f.frames(2);
    ASSERT_TRUE(dialog());
    // Escape and a click outside leave it open; the keys reach no tab meanwhile.
    f.key(GLFW_KEY_ESCAPE, {});
    f.click(5, 5);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(f.q->worker_requests.size(), 2u);

    // "Allow all" answers the first request and adds its lead to allowed_leads.
    press(1);  // "Allow all from this agent"
    EXPECT_EQ(f.q->worker_requests.size(), 1u);
    EXPECT_EQ(f.q->allowed_leads, std::vector<std::uint64_t>{lead});
    auto answer = first->answer();
    ASSERT_TRUE(answer && std::holds_alternative<json>(*answer));
    // The answer carries the trimmed role.
    EXPECT_EQ(std::get<json>(*answer)["role"], "QA");
    EXPECT_EQ(std::get<json>(*answer)["title"], "Review");

    // The other lead's request is the next dialog; this lead's next one needs none.
    ASSERT_TRUE(dialog());
    // The allowed lead's new request is answered at once and never joins the queue, which keeps
    // only the other lead's request.
    auto third = ask(lead, "More");
    EXPECT_TRUE(third->answer().has_value());
    EXPECT_EQ(f.q->worker_requests.size(), 1u);

    press(0);  // "Allow"
    answer = second->answer();
    ASSERT_TRUE(answer && std::holds_alternative<json>(*answer));
    // Allowing the second request adds a worker tab to the other project.
    EXPECT_EQ(f.q->projects[1].tabs.size(), 2u);
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(f.q->allowed_leads == std::vector<std::uint64_t>{lead});  // "Allow" adds nobody
}

// "Don't allow" sends back an error and makes no tab.
TEST_F(Approval, DontAllowAndALeadClosedWhileItsRequestWaited) {
    auto refused = ask(lead, "Review");
    auto orphan = ask(second_lead(), "Tests");
    f.frames(2);

    press(2);  // "Don't allow"
    auto answer = refused->answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<std::string>(*answer), "The person did not allow this worker.");
    EXPECT_EQ(project().tabs.size(), 2u);
    EXPECT_TRUE(f.q->allowed_leads.empty());

    f.q->close_tab(second_lead());
    f.frames();
    // Allowing a request whose lead closed while it waited makes nothing and answers that the lead
    // is gone.
    press(0);  // "Allow"
    answer = orphan->answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<std::string>(*answer), "The lead tab is gone.");
    EXPECT_TRUE(f.q->worker_requests.empty());
    EXPECT_FALSE(dialog());
}

// A lead that stopped waiting (its agent gave up, or the wait ran out) hears nothing of a worker,
// so none is made: its request leaves the dialog with a note.
TEST_F(Approval, NoWorkerForALeadThatStoppedWaiting) {
    // The lead's request is withdrawn while its dialog shows.
    auto gave_up = ask(lead, "Review");
    auto waiting = ask(second_lead(), "Tests");
    f.frames(2);
    ASSERT_TRUE(dialog());
    const std::string note = f.q->find_tab(lead)->display_title() + " stopped waiting, so the worker ";

    gave_up->receiver.withdraw();
    // The frame after the withdrawal drops that request, shows a notice, and moves on to the next
    // request.
    f.frames();
    ASSERT_EQ(f.q->worker_requests.size(), 1u);
    EXPECT_EQ(f.q->worker_requests[0].title, "Tests");  // the next request is asked about now
    ASSERT_TRUE(f.q->notice);
    EXPECT_EQ(f.q->notice->text, note + "\"Review\" was not started.");
    EXPECT_EQ(project().tabs.size(), 2u);

    // Stopping the very moment the person allows it makes nothing either.
    waiting->receiver.withdraw();
    // Allowing straight after a withdrawal, with no frame between, still makes no worker.
    f.q->answer_worker_request(app::AskChoice::Allow);
    EXPECT_TRUE(f.q->worker_requests.empty());
    EXPECT_EQ(f.q->projects[1].tabs.size(), 1u);
    EXPECT_NE(f.q->notice->text.find("\"Tests\" was not started."), std::string::npos);
}

// A 200-line task does not grow the dialog: the check that it stays under 520 tall shows the task
// box scrolls.
TEST_F(Approval, ALongTaskScrollsInsideItsBox) {
    std::string task;
    for (int i = 0; i < 200; ++i) task += "line " + std::to_string(i) + "\n";
    auto sent = send(lead, "start_worker", {{"title", "Long"}, {"task", task}});
    f.frames(2);
    ImGuiWindow* w = dialog();
    ASSERT_TRUE(w);
    EXPECT_LT(w->Size.y, 520.0f);  // 200 lines of task would be far taller
    EXPECT_EQ(f.q->worker_requests.size(), 1u);
}

// Reads the dialog's text through ImGui's log; with no click the body returns no choice, and names
// appear in bidi display order.
TEST(WorkerAskBody, SaysWhoAsksForWhatInDisplayOrder) {
    testing_support::HeadlessImGui imgui;
    theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    std::string text;
    imgui.frame([&](gui::FrameInput&) {
        ImGui::Begin("body");
        ImGui::LogToBuffer();
        EXPECT_FALSE(app::worker_ask_body(t, "שלום lead", "Review (א)", "Check it"));
        text = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
    });
    for (const std::string& want :
         {bidi::display_string("שלום lead") + " wants to start a worker", bidi::display_string("Review (א)"),
          std::string("A separate Claude agent in a new tab, working on this task."),
          std::string("Allow all from this agent"), std::string("Don't allow")})
        EXPECT_NE(text.find(want), std::string::npos) << want << " not in\n" << text;
}

// Checks the task's markdown by which glyphs and colours reach the draw list of the task's own
// child window.
TEST(WorkerAskBody, TheTaskIsShownAsMarkdown) {
    testing_support::HeadlessImGui imgui;
    theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    const ImDrawList* task = nullptr;
    float unseen = -1;  // how much of the task lies outside its box
    std::optional<app::AskChoice> choice;
    imgui.frames(2, [&](gui::FrameInput&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        // A window large enough for the whole dialog, so every part of it is drawn and can be
        // found in the vertices.
        ImGui::SetNextWindowSize(ImVec2(700, 800));  // all of the dialog in view, so all of it draws
        ImGui::Begin("body");
        choice = app::worker_ask_body(t, "Lead", "Build", "# Plan\nRun `make check` then report");
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(w->Name).find("/task_") != std::string_view::npos) {
                task = w->DrawList;
                // Content taller than the visible box would make this positive.
                unseen = w->ContentSize.y - w->InnerRect.GetHeight();
            }
        ImGui::End();
    });
    EXPECT_FALSE(choice);
    ASSERT_TRUE(task);
    EXPECT_LE(unseen, 0.5f);  // a short task is measured as drawn: its box shows all of it
    // Where a glyph of a font was drawn, its quad starts at the glyph's corner in the atlas.
    auto drawn = [&](ImFont* font, char32_t c) {
        const ImFontGlyph* g = font ? font->FindGlyphNoFallback(ImWchar(c)) : nullptr;
        if (!g) return false;
        return std::any_of(task->VtxBuffer.begin(), task->VtxBuffer.end(),
                           [&](const ImDrawVert& v) { return v.uv.x == g->U0 && v.uv.y == g->V0; });
    };
    auto& fonts = gui::Fonts::of_current();
    // The heading is drawn in the proportional face at 1.08 times the 12.5 size, and inline code
    // in the monospace face at 0.9 times.
    EXPECT_TRUE(drawn(fonts.get(gui::Family::Proportional, 12.5f * 1.08f), U'P'));  // the heading
    EXPECT_TRUE(drawn(fonts.get(gui::Family::Monospace, 12.5f * 0.9f), U'k'));      // the code
    // The marks themselves are not shown, in any face.
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        // The markdown marks "#" and "`" leave no glyph in any loaded font.
        EXPECT_FALSE(drawn(font, U'#'));
        EXPECT_FALSE(drawn(font, U'`'));
    }
    // Inline code is coloured with the theme's attention colour.
    const ImU32 code = t.attention.to_imgui();
    EXPECT_TRUE(std::any_of(task->VtxBuffer.begin(), task->VtxBuffer.end(),
                            [&](const ImDrawVert& v) { return v.col == code; }));
}

// Eight requests still waiting for the person use up the lead's eight places, so a ninth is
// refused at once without being queued.
TEST_F(Approval, RequestsWaitingForThePersonCountAgainstTheEightWorkers) {
    std::vector<std::unique_ptr<SentCall>> asked;
    for (int i = 0; i < 8; ++i) asked.push_back(ask(lead, "W" + std::to_string(i)));
    EXPECT_EQ(f.q->worker_requests.size(), 8u);
    auto ninth = ask(lead, "W9");
    auto answer = ninth->answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<std::string>(*answer), "This agent already has 8 workers; stop one first.");
    EXPECT_EQ(f.q->worker_requests.size(), 8u);
    // Another lead still asks.
    ask(second_lead(), "Tests");
    EXPECT_EQ(f.q->worker_requests.size(), 9u);
}
