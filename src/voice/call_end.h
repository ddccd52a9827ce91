#pragma once
// What happens once a call is over: its transcript in the data folder, a summary worth acting on
// typed (unsent) into the agent it was about, one notice, and when the handle may go.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "voice/call.h"

namespace voice {

// The call's Markdown: heading, one paragraph per caption, and the summary section when there is
// a summary (even an empty one), the summary unchanged.
std::string transcript_text(std::string_view title, std::string_view project, const CallShared& call);

// The summary trimmed, when it says something to do: not empty and not "(no action items)" in
// any ASCII letter case.
std::optional<std::string> actionable_summary(const std::optional<std::string>& summary);

// Writes "calls/call-<ms>.md" in the data folder durably, in a folder only the user may read and
// a file only the user may read. The path written, or the reason it could not be.
struct WrittenTranscript {
    std::filesystem::path path;
    std::optional<std::string> error;
};
WrittenTranscript write_transcript(const std::filesystem::path& data_dir, std::uint64_t ms, std::string_view text);

// Writes the transcript as write_transcript does, or says on standard error why it could not
// (no data folder, too); the notice that tells the user so, when it failed.
std::optional<std::string> save_transcript(const std::optional<std::filesystem::path>& data_dir, std::uint64_t ms,
                                           std::string_view text);

// Takes a finished call's transcript text to be written (on a thread of the caller's choice).
using TranscriptWriter = std::function<void(std::string text)>;

// The tab a finished call was about, as the window has it now.
struct CallTab {
    std::string title;    // shown title
    std::string project;  // project name
    // Types text into the agent as one bracketed paste without Enter; empty without a terminal.
    std::function<void(std::string_view)> stage;
};

struct CallEnd {
    std::optional<std::string> notice;  // the floating notice to show, if any
    bool drop = false;                  // the handle may be dropped now
};

// Run once per frame while a call is held. The first time the call is found Ended or Failed, it
// is handled (transcript handed to `write`, staging, notice); an Ended call may then be dropped, a Failed one is
// kept so its strip still shows the failure. `tab` finds the call's tab (none: it was closed).
CallEnd finish_call(Call& call, const std::function<std::optional<CallTab>(std::uint64_t)>& tab,
                    const TranscriptWriter& write);

// The program quits while the call may still go on (End is sent at once): what was said so far is
// written all the same, unless the call was handled already. Nothing is staged.
void finish_call_at_quit(Call& call, const std::function<std::optional<CallTab>(std::uint64_t)>& tab,
                         const TranscriptWriter& write);

inline constexpr std::string_view kSummaryStaged = "Call summary placed in the agent's input. Press Enter to send it.";

}  // namespace voice
