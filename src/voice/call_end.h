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
// is handled (transcript, staging, notice); an Ended call may then be dropped, a Failed one is
// kept so its strip still shows the failure. `tab` finds the call's tab (none: it was closed).
CallEnd finish_call(Call& call, const std::function<std::optional<CallTab>(std::uint64_t)>& tab,
                    const std::optional<std::filesystem::path>& data_dir, std::uint64_t now_ms);

inline constexpr std::string_view kSummaryStaged = "Call summary placed in the agent's input. Press Enter to send it.";

}  // namespace voice
