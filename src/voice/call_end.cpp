/*
 * Finishes a voice call once its state is Ended or Failed. finish_call copies the shared state
 * under its lock, looks up the call's tab, passes the Markdown transcript to a writer, and may
 * stage the summary and set a notice. write_transcript and save_transcript put that text on disk
 * in a calls folder readable only by the user. The handled flag means the hand-over is done once,
 * by finish_call or by finish_call_at_quit.
 */
#include "voice/call_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "safe_file/durable_file.h"
#include "utf8_text/utf8_text.h"

namespace voice {

namespace {

// Lengths are compared first, then only A to Z are folded, so non-ASCII bytes must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string transcript_text(std::string_view title, std::string_view project, const CallShared& call) {
    std::string out = "# Call with ";
    out.append(title).append(" (").append(project).append(")\n\n");
    for (const Caption& c : call.captions)
        out.append("**").append(c.from_user ? "You" : "Agent").append(":** ").append(c.text).append("\n\n");
    if (call.summary) out.append("\n---\n\n## Summary\n\n").append(*call.summary).append("\n");
    return out;
}

std::optional<std::string> actionable_summary(const std::optional<std::string>& summary) {
    if (!summary) return std::nullopt;
    std::string_view trimmed = utf8_text::trim(*summary);
    if (trimmed.empty() || ascii_iequal(trimmed, "(no action items)")) return std::nullopt;
    return std::string(trimmed);
}

WrittenTranscript write_transcript(const std::filesystem::path& data_dir, std::uint64_t ms, std::string_view text) {
    const std::filesystem::path dir = data_dir / "calls";
    // The path is set before any step can fail, so a failure report still names the file, such as
    // calls/call-42.md for ms 42.
    WrittenTranscript out{dir / ("call-" + std::to_string(ms) + ".md"), std::nullopt};
    auto failed = [&] {
        out.error = std::strerror(errno);
        return out;
    };
    if (!app::make_dirs(dir, 0700)) {
        std::error_code ec;
        // When a non-folder sits at the path, errno is set to ENOTDIR so the reported reason says
        // so.
        if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) errno = ENOTDIR;
        return failed();
    }
    // A folder made by an older version may be open to others: what was said stays private.
    struct stat st {};
    // Only a folder this user owns is tightened, and only when group or others have some
    // permission bit. A chmod failure is ignored and the write goes ahead.
    if (::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(dir.c_str(), 0700);
    if (!app::write_durably(out.path, text, 0600)) return failed();
    return out;
}

std::optional<std::string> save_transcript(const std::optional<std::filesystem::path>& data_dir, std::uint64_t ms,
                                           std::string_view text) {
    WrittenTranscript written;
    if (data_dir)
        written = write_transcript(*data_dir, ms, text);
    else
        written.error = "there is no data folder";
    // Success gives no notice; a failure is logged on standard error and also turned into a
    // sentence for the user.
    if (!written.error) return std::nullopt;
    std::cerr << "[call] could not write the call transcript " << written.path.string() << ": " << *written.error
              << "\n";
    return "The call transcript could not be saved: " + *written.error + ".";
}

namespace {

// Marks the call handled and hands its transcript to `write` when its tab is still there and
// something was said; the copy of the call and the tab found, for what follows.
std::pair<CallShared, std::optional<CallTab>> hand_over(Call& call,
                                                        const std::function<std::optional<CallTab>(std::uint64_t)>& tab,
                                                        const TranscriptWriter& write) {
    // This is set first so that a later frame does not hand the same call over a second time.
    call.handled = true;
    CallShared copy;
    {
        std::lock_guard lock(call.shared->mutex);
        // The copy is taken under the lock, and the lock is released before tab and write run, so
        // neither callback runs while the call's mutex is held.
        copy = call.shared->call;
    }
    std::optional<CallTab> found = tab(call.tab);
    // A closed tab, or a call with no captions and no summary, writes nothing.
    if (found && (!copy.captions.empty() || copy.summary)) write(transcript_text(found->title, found->project, copy));
    return {std::move(copy), std::move(found)};
}

}  // namespace

CallEnd finish_call(Call& call, const std::function<std::optional<CallTab>(std::uint64_t)>& tab,
                    const TranscriptWriter& write) {
    CallEnd out;
    CallState state = call.state();
    const bool over = std::holds_alternative<Ended>(state) || std::holds_alternative<Failed>(state);
    if (over && !call.handled) {
        auto [copy, found] = hand_over(call, tab, write);
        if (found)
            if (auto summary = actionable_summary(copy.summary); summary && found->stage) {
                found->stage(*summary);
                out.notice = std::string(kSummaryStaged);
            }
        // A failure message replaces the staged-summary notice, so only the failure is shown.
        if (const auto* failed = std::get_if<Failed>(&copy.state)) out.notice = "Call: " + failed->message;
    }
    // The state is read again, and drop is reported on every later frame for an Ended call. A
    // Failed call keeps drop false and stays held.
    if (call.handled) out.drop = std::holds_alternative<Ended>(call.state());
    return out;
}

void finish_call_at_quit(Call& call, const std::function<std::optional<CallTab>(std::uint64_t)>& tab,
                         const TranscriptWriter& write) {
    // The result is discarded: at quit nothing is staged and no notice is shown.
    if (!call.handled) hand_over(call, tab, write);
}

}  // namespace voice
