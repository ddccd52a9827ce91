#pragma once
// One tab: what it runs, its saved fields, and what lives only while the program runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "answers/answers.h"
#include "app/box_message.h"
#include "app/save_file.h"
#include "app/terminal_facts.h"
#include "compose/compose.h"
#include "subagents/subagent.h"
#include "term/activity.h"

namespace app {

enum class TabStatus : std::uint8_t {
    NotStarted = 0,  // no terminal
    Starting = 1,    // no output yet
    Working = 2,     // output within the last 1,800 ms and not at a plain shell prompt
    YourMove = 3,    // the agent asks the user something
    Ready = 4,       // idle, nothing unseen
    Unseen = 5,      // finished work the user has not looked at
    Ended = 6,       // the process exited, or the terminal failed to start
};

inline constexpr std::uint64_t kWorkingWindowMs = term::kWorkingWindowMs;

// The status from a terminal's facts (none: no terminal) and the tab's flags at `now_ms`.
TabStatus status_of(const std::optional<TerminalFacts>& facts, bool asking, bool unseen_finish, std::uint64_t now_ms);

// The title to show: the terminal's own title, cleaned, unless the user chose the title or the
// cleaned title is empty, "Claude Code" or a slash command; else the stored title.
std::string shown_title(const std::string& stored, bool custom_title, const std::optional<std::string>& terminal_title);

// Starts a title at its first letter or digit (or Hebrew/Arabic character) and trims it, so a
// spinner or a status symbol in front of a task name goes.
std::string clean_terminal_title(const std::string& title);

// The saved fields are the TabSave keys; the rest lives only while the program runs and starts
// at the values below whenever a tab is made or read.
struct Tab : TabSave {
    Tab();
    ~Tab();
    Tab(Tab&&) noexcept;
    Tab& operator=(Tab&&) noexcept;
    bool operator==(const Tab&) const = delete;  // the saved fields alone do not make a tab equal

    std::unique_ptr<term::Terminal> terminal;  // none until started; dropped to stop the tab
    compose::Compose message;                  // the text being written in the message box
    // What the box sent that waits for the agent to take it (box_message.h), the first one typed.
    std::vector<BoxMessage> box_messages;
    float compose_height = 36.0f;              // points, as the pane last measured the message box
    bool compose_measured = false;             // else compose_height is an empty box's (start_size.cpp)
    std::optional<std::string> rename;         // the title being edited
    bool rename_had_keys = false;              // the rename field took the keys: losing them ends it
    std::vector<subagents::SubAgent> subagents;
    // The session whose sub-agent list the housekeeping last stored in `subagents` (this run).
    // None until the first read: the board then keeps the saved places of sub-agent cards.
    std::optional<std::string> subagents_read_for;
    std::uint64_t started_ms = 0;      // terminal last launched
    std::uint64_t first_input_ms = 0;  // the user first typed or sent something
    std::uint64_t last_input_ms = 0;
    std::uint64_t work_started_ms = 0;  // start of the current stretch of work
    bool was_working = false;           // working at the previous frame
    bool asking = false;                // the agent's screen asks the user something
    std::uint64_t asked_changes = 0;    // the terminal's screen changes when `asking` was read
    std::uint64_t asked_ms = 0;         // when `asking` was last read
    bool unseen_finish = false;         // finished while the user was not looking
    std::uint64_t continue_typed_ms = 0;   // "continue" typed, Enter waits until it shows and has settled
    // The keys that send the typed "continue" (typed_continue.cpp): for the one typed at `typed_ms`,
    // when it first showed in the input line, how many Enters went, when the last key went and the
    // screen's changes then, whether it was a Backspace taking back a line break, and the screen's
    // changes as last seen with when they came.
    // Where the agent records its answers: when the text left its input line, and whether its
    // conversation file shows it arrived.
    struct ContinueKeys {
        std::uint64_t typed_ms = 0, shown_ms = 0;
        int enters = 0;
        bool mending = false;
        std::uint64_t key_ms = 0, key_changes = 0;
        std::uint64_t changes = 0, changed_ms = 0;
        std::uint64_t gone_ms = 0;
        bool arrived = false;
    };
    ContinueKeys continue_keys;
    // What the agent's own conversation file says of its answers, while the tab is bound to one
    // (read on answers::Watch's thread); none before the first read.
    std::shared_ptr<const answers::Latest> answered;
    // The conversation the agent writes now where that is not the bound one: what was sent from
    // the tab showed up in another file of the agent's (/clear, /new, /resume). Not saved: a
    // restart resumes the bound one.
    std::optional<std::string> conversation;
    // A message sent from the tab that the followed file does not record: until it records one
    // sent after it, or the file that has it is found, the agent writes elsewhere.
    struct Unrecorded {
        std::uint64_t serial = 0, ms = 0;
        std::string text;
    };
    std::optional<Unrecorded> unrecorded;
    std::uint64_t turn_judged = 0;  // the last turn (term::Turn::serial) judged against the file
    // The session id typed with "/resume <id>" since the followed file last recorded a message: the
    // next message goes to that conversation's file if the agent took it up.
    std::string resume_typed;
    bool resumed = false;           // the last message sent was "/resume" (note_resume)
    std::uint64_t turn_noted = 0;   // the turn note_resume last saw
    // When the message that brought the tab to the conversation it follows was sent: what that
    // file recorded before it (a limit of weeks ago) is history. 0 for the bound one as started.
    std::uint64_t followed_since_ms = 0;
    // When and where the kept limit was written in that file, which tells it from a newer one
    // (its place, plus one); 0 while it was not read there this run.
    std::uint64_t limit_entry_ms = 0;
    std::uint64_t limit_entry_place = 0;
    // The tab's shown title when its limit was told: every later note of that limit names it so.
    std::string limit_told_as;
    std::uint64_t own_continue_ms = 0;     // the agent last showed it continues by itself after this limit
    std::uint64_t limit_worked_ms = 0;     // the agent last worked while its limit waited
    // Where the kept limit's message last showed: in which terminal, the number of its line there,
    // on which screen, after how many clears of the main screen and whole redraws. None until it
    // shows in the running terminal.
    struct LimitSeen {
        std::uint64_t terminal = 0;
        std::uint64_t line = 0;
        bool alt = false;
        std::uint64_t clears = 0;
        std::uint64_t redraws = 0;
    };
    std::optional<LimitSeen> limit_seen;
    std::uint64_t limit_turn = 0;       // the last turn sent (term::Turn::serial) when the kept limit came
    bool limit_agent_turn = false;      // the agent took up its own continue since
    std::uint64_t limit_missed_ms = 0;  // a waiting limit's message was first missed on its screen
    // The limit reset while the agent waited for an answer: Your move until the user types or it works.
    std::uint64_t limit_reset_waits_ms = 0;
    // The usage-limit watch's last look at the screen: when, and the terminal's screen changes then.
    std::uint64_t limit_read_ms = 0;
    std::uint64_t limit_read_changes = 0;
    // A program the agent opened (an editor) last held its terminal then: nothing of it is the agent's.
    std::uint64_t limit_held_ms = 0;
    // The reset whose due continue was told to wait for a program the agent opened.
    std::uint64_t limit_held_told_reset_ms = 0;
    // The next start carries on with the tab's own conversation whatever the resume setting says
    // (a worker restarted by its lead: its task was handed over once, at its first start).
    bool resume_next_start = false;

    // Drops the terminal, which stops its process.
    void stop();

    static Tab from_save(const TabSave& saved);
    const TabSave& to_save() const { return *this; }

    // The facts of the terminal, none when the tab has none.
    std::optional<TerminalFacts> facts() const;
    TabStatus status(std::uint64_t now_ms) const;
    std::string display_title() const;
    // Whether `subagents` is this tab's whole list: read this run for its current session, or
    // nothing to read (not a Claude tab, or no session).
    bool subagents_known() const;
};

}  // namespace app
