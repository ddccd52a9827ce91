#pragma once
// What of a terminal's output is the agent's work while a program it opened holds the terminal.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "term/activity.h"
#include "term/holder_watch.h"
#include "term/typing_answers.h"

namespace term {

// The agent's last work as the terminal tells it: Activity's, and TypingAnswers' own.
struct Work {
    std::uint64_t all = 0;
    std::uint64_t own = 0;
    bool operator==(const Work&) const = default;
};

// Output while a program the agent opened holds the terminal (an editor it started for the user
// to write in) is that program's, not the agent's work: the work told goes back to what it was
// before the program started, also for what the program drew before a look found it and before it
// had stayed long enough to count. Till then nothing more is told; a program that goes within that
// moment (a short command) took nothing: what came meanwhile is told as judged. What the agent
// draws again of its screen as a program leaves is no work either, as after a resize
// (Activity::resizing), counted from its first output after the program left, however late that
// comes on a busy machine. What is read until the look after the one that found it gone may still
// be what it wrote as it ended: its own.
class HeldWork {
public:
    // Output came and is about to be judged by `activity`: the first since a program left is the
    // agent's redraw.
    void drawing(Activity& activity, std::uint64_t now_ms) {
        if (!returning_) return;
        returning_ = false;
        activity.resizing(left_text_, now_ms);
        left_text_.clear();
    }
    // Output changed the screen; `judged`: the agent's work as Activity and TypingAnswers judge it
    // now; `text()` gives the screen's text. The work to tell, or none while a program holds or may.
    template <class Text>
    std::optional<Work> output(Work judged, Text&& text) {
        if (!program_) {
            remember(judged);
            return judged;
        }
        if (held_) program_text_ = text();
        return std::nullopt;
    }
    // A look found `found`; `text()` gives the screen's text with recent scrollback. The work to
    // tell when it changed: taken back to before the program came once it counts as holding, or
    // what came while one was only about to count (till then nothing more is told). Once a program
    // held and has gone, `activity` and `typing` go on from the work told before the program, and
    // the agent's next drawing is its redraw (drawing()).
    template <class Text>
    std::optional<Work> looked(const HolderWatch::Found& found, Activity& activity, TypingAnswers& typing,
                               Text&& text) {
        if (found.any()) {
            if (!program_) {
                program_ = true;
                returning_ = false;
                left_text_.clear();
                agent_text_ += text();
                program_text_.clear();
                base_ = before(found.since_ms);
            }
            if (!found.held || held_) return std::nullopt;
            held_ = true;
            return base_;
        }
        if (!program_) {
            agent_text_ = text();  // what a program opened before the next look would draw over
            return std::nullopt;
        }
        // What it wrote as it ended may be read after this look: its own still, until the next.
        if (held_ && found.gone) return std::nullopt;
        program_ = false;
        if (!held_) {
            const Work judged{activity.last_work_ms(), typing.own_work_ms()};
            remember(judged);
            return judged;
        }
        held_ = false;
        returning_ = true;
        left_text_ = agent_text_ + '\n' + program_text_ + '\n' + text();
        activity.set_last_work_ms(base_.all);
        typing.set_own_work_ms(base_.own);
        agent_text_.clear();
        program_text_.clear();
        return std::nullopt;
    }
    // Work told without output (a terminal without a process).
    void told(Work w) { remember(w); }

private:
    void remember(Work w);
    // The last work told before `ms`; the oldest kept when all kept came after it.
    Work before(std::uint64_t ms) const;

    static constexpr size_t kKept = 32;  // over a second of a busy agent's drawing
    std::array<Work, kKept> told_{};
    size_t count_ = 0;        // told so far; the last kKept are kept
    bool program_ = false;    // a program holds the terminal or may
    bool held_ = false;       // it has stayed long enough to count
    bool returning_ = false;  // it has left; the agent has not drawn since
    Work base_;
    std::string agent_text_;    // the agent's screen at the last look before the program came
    std::string program_text_;  // the program's last screen
    std::string left_text_;     // all that showed as it left: what the agent's redraw shows again
};

}  // namespace term
