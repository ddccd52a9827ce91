// The end of a call: the transcript's exact text, which summaries are staged, and the once-only
// handling with its file, staging, notice and drop.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/temp_home.h"
#include "voice/call_end.h"

namespace {

namespace fs = std::filesystem;
using voice::CallShared;
using voice::Caption;

// Builds one call snapshot for the table rows. The state defaults to Ended because finish_call
// acts only on a call that is over; AGoingCallIsLeftAlone shows it leaving Connecting, Live and
// WrappingUp calls untouched.
CallShared shared_of(std::vector<Caption> captions, std::optional<std::string> summary,
                     voice::CallState state = voice::Ended{}) {
    CallShared c;
    c.captions = std::move(captions);
    c.summary = std::move(summary);
    c.state = std::move(state);
    return c;
}

// Each row pins the whole transcript string. It has a level-one heading built from the title and
// the project in parentheses, then each caption as a bold label and its text, with the label "You"
// when the second Caption field is true and "Agent" otherwise. Any summary, even an empty one,
// adds a rule and a Summary section that carries the text exactly as given. Line feeds inside a
// caption are kept as they are.
TEST(CallTranscript, ExactText) {
    struct Case {
        const char* name;
        CallShared call;
        std::string text;
    } cases[] = {
        {"heading only", shared_of({}, std::nullopt), "# Call with fix tests (site)\n\n"},
        {"captions, no summary", shared_of({{"Hi", false, true}, {"Run the tests", true, true}}, std::nullopt),
         "# Call with fix tests (site)\n\n**Agent:** Hi\n\n**You:** Run the tests\n\n"},
        {"caption with line feeds kept, summary untrimmed", shared_of({{"one\ntwo", true, true}}, "\n- Add a test\n\n"),
         "# Call with fix tests (site)\n\n**You:** one\ntwo\n\n\n---\n\n## Summary\n\n\n- Add a test\n\n\n"},
        {"empty summary still has its section", shared_of({}, ""),
         "# Call with fix tests (site)\n\n\n---\n\n## Summary\n\n\n"},
    };
    // Both names are passed separately on every row: "fix tests" goes into the heading text and
    // "site" appears in parentheses after it.
    for (const Case& c : cases) EXPECT_EQ(voice::transcript_text("fix tests", "site", c.call), c.text) << c.name;
}

// The staged text is the summary with surrounding whitespace trimmed. Nothing is staged when the
// summary is absent, blank, or exactly "(no action items)" in any letter case after trimming. Any
// extra character, such as a trailing period, makes the text count as actionable and stages it
// unchanged.
TEST(CallTranscript, ActionableSummary) {
    struct Case {
        std::optional<std::string> summary;
        std::optional<std::string> staged;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \n\t", std::nullopt},
        {"(no action items)", std::nullopt},
        {"  (No Action Items)\n", std::nullopt},
        {"(NO ACTION ITEMS).", "(NO ACTION ITEMS)."},
        {"\n\n- Rename the flag\n- Add a test\n\n", "- Rename the flag\n- Add a test"},
    };
    // value_or gives a printable row name in failure output, since the summary may be nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(voice::actionable_summary(c.summary), c.staged) << c.summary.value_or("(none)");
}

// One row of the finish_call table. tab and terminal choose what the fake lookup returns; file,
// staged, notice and drop are what the first finish_call must produce.
struct Ending {
    const char* name;
    CallShared call;
    // Every row sets all fields positionally, so these defaults are always overwritten.
    bool tab = true, terminal = true;
    bool file;                          // a transcript is written
    std::optional<std::string> staged;  // what the agent's input gets
    std::optional<std::string> notice;
    // Whether the caller may release the call handle. Every Ended row expects true and every
    // Failed row expects false.
    bool drop;
};

// The rows show the rules. A transcript is written only when the tab is found and there is at
// least one caption or a summary. Staging needs both a terminal and an actionable summary, and a
// successful staging gives the kSummaryStaged notice. A Failed state gives "Call: " plus its
// reason as the notice even when something was staged or the tab is gone.
TEST(CallEnd, OncePerCall) {
    // The notice expected after a successful staging.
    const std::string placed(voice::kSummaryStaged);
    Ending cases[] = {
        {"hung up with a summary", shared_of({{"Hi", false, true}, {"Go", true, true}}, "Fix the flaky test\n"), true,
         true, true, "Fix the flaky test", placed, true},
        {"nothing to do", shared_of({{"Hi", false, true}}, "(No Action Items)"), true, true, true, std::nullopt,
         std::nullopt, true},
        {"ended at once, nothing said", shared_of({}, std::nullopt), true, true, false, std::nullopt, std::nullopt,
         true},
        {"tab without a terminal", shared_of({}, "Do it"), true, false, true, std::nullopt, std::nullopt, true},
        {"tab closed during the call", shared_of({{"Hi", false, true}}, "Do it"), false, false, false, std::nullopt,
         std::nullopt, true},
        {"failed before anything was said", shared_of({}, std::nullopt, voice::Failed{"The call dropped"}), true, true,
         false, std::nullopt, "Call: The call dropped", false},
        {"failed with captions and a summary",
         shared_of({{"Hi", false, true}}, "Do it", voice::Failed{"The call dropped"}), true, true, true, "Do it",
         "Call: The call dropped", false},
        {"failed on a closed tab", shared_of({}, std::nullopt, voice::Failed{"x"}), false, false, false, std::nullopt,
         "Call: x", false},
    };
    for (const Ending& e : cases) {
        SCOPED_TRACE(e.name);
        // Each row gets a fresh temporary home, so the file name fixed by the timestamp below
        // cannot carry over from an earlier row.
        testing_support::TempHome home;
        // The find lambda checks that finish_call passes this same id, 7, back to it.
        voice::Call call(7);
        call.shared->call = e.call;
        std::optional<std::string> staged;
        // Stands in for the tab lookup. It returns no tab when e.tab is false. When e.terminal is
        // false it returns a tab whose stage callback is left empty, which is how a tab without a
        // terminal is modelled.
        auto find = [&](std::uint64_t id) -> std::optional<voice::CallTab> {
            EXPECT_EQ(id, 7u);
            if (!e.tab) return std::nullopt;
            voice::CallTab t{"fix tests", "site", {}};
            if (e.terminal) t.stage = [&](std::string_view s) { staged = std::string(s); };
            return t;
        };
        int handed = 0;
        // handed counts how many times finish_call hands over transcript text; the second
        // finish_call must not raise it.
        auto write = [&](std::string text) {
            ++handed;
            // save_transcript returns nullopt on success or a message on failure. The fixed
            // millisecond stamp yields the file name call-1700000000123.md checked below.
            EXPECT_EQ(voice::save_transcript(home.data(), 1'700'000'000'123, text), std::nullopt);
        };
        voice::CallEnd first = voice::finish_call(call, find, write);
        EXPECT_EQ(first.notice, e.notice);
        EXPECT_EQ(first.drop, e.drop);
        EXPECT_EQ(staged, e.staged);
        const fs::path file = home.data() / "calls" / "call-1700000000123.md";
        EXPECT_EQ(fs::exists(file), e.file);
        if (e.file) {
            // The saved file must equal transcript_text byte for byte.
            EXPECT_EQ(testing_support::read_file(file), voice::transcript_text("fix tests", "site", e.call));
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            // The file is readable and writable only by its owner, its calls folder is 0700, and
            // no file with a .tmp suffix is left beside it.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
        }

        // Later frames only look whether the handle may go.
        staged.reset();
        // A repeat finish_call on the same Call only repeats the drop answer. It gives no notice,
        // stages nothing and writes no file, so the Call remembers that its end was handled.
        voice::CallEnd later = voice::finish_call(call, find, write);
        EXPECT_EQ(later.notice, std::nullopt);
        EXPECT_EQ(later.drop, e.drop);
        EXPECT_EQ(staged, std::nullopt);
        EXPECT_EQ(handed, e.file ? 1 : 0);
    }
}

// Calls still going get no transcript, no notice and no drop, and call.handled stays false, so a
// later frame can still handle the end.
TEST(CallEnd, AGoingCallIsLeftAlone) {
    testing_support::TempHome home;
    for (voice::CallState state : {voice::CallState{voice::Connecting{}}, voice::CallState{voice::Live{}},
                                   voice::CallState{voice::WrappingUp{}}}) {
        voice::Call call(1);
        call.shared->call = shared_of({{"Hi", false, true}}, "Do it", state);
        voice::CallEnd end = voice::finish_call(
            call,
            [](std::uint64_t) {
                // A tab with a title and project but an empty stage callback.
                return voice::CallTab{"t", "p", {}};
            },
            [](std::string) { ADD_FAILURE() << "a going call has no transcript yet"; });
        EXPECT_FALSE(end.notice);
        EXPECT_FALSE(end.drop);
        EXPECT_FALSE(call.handled);
    }
}

// Quitting ends a going call with End: what was said so far is written, heading and captions,
// once, and nothing is staged into an agent that is closing.
TEST(CallEnd, QuittingStillWritesWhatWasSaid) {
    // Ended is included to show that the quit path also covers a call that is already over.
    for (voice::CallState state : {voice::CallState{voice::Live{}}, voice::CallState{voice::WrappingUp{}},
                                   voice::CallState{voice::Ended{}}}) {
        voice::Call call(3);
        call.shared->call = shared_of({{"Hi", false, true}, {"Stop there", true, true}}, std::nullopt, state);
        std::optional<std::string> staged;
        auto find = [&](std::uint64_t) {
            return voice::CallTab{"fix tests", "site", [&](std::string_view s) { staged = std::string(s); }};
        };
        std::vector<std::string> written;
        auto write = [&](std::string text) { written.push_back(std::move(text)); };
        // Called twice to show that the quit path writes only once. find supplies a working
        // stager, and it must stay unused.
        voice::finish_call_at_quit(call, find, write);
        voice::finish_call_at_quit(call, find, write);
        // After the quit path has handled the call, the normal finish_call adds no notice.
        EXPECT_EQ(voice::finish_call(call, find, write).notice, std::nullopt);
        // The transcript has only the heading and the captions, because the summary is nullopt.
        EXPECT_EQ(written, (std::vector<std::string>{
                               "# Call with fix tests (site)\n\n**Agent:** Hi\n\n**You:** Stop there\n\n"}));
        EXPECT_EQ(staged, std::nullopt);
    }
}

// A transcript that cannot be written is said, on standard error and in a notice; the summary
// is still staged.
TEST(CallEnd, AFailedWriteIsReported) {
    testing_support::TempHome home;
    // A regular file named calls stands where the folder must go, so creating the folder fails
    // with ENOTDIR.
    testing_support::write_file(home.data() / "calls", "a file where the folder should be");
    voice::Call call(1);
    call.shared->call = shared_of({{"Hi", false, true}}, "Do it");
    std::optional<std::string> staged;
    auto find = [&](std::uint64_t) {
        return voice::CallTab{"t", "p", [&](std::string_view s) { staged = std::string(s); }};
    };
    std::optional<std::string> trouble;
    testing::internal::CaptureStderr();
    // The write callback keeps save_transcript's message instead of asserting success, so the
    // failure text can be checked.
    voice::CallEnd end =
        voice::finish_call(call, find, [&](std::string text) { trouble = voice::save_transcript(home.data(), 42, text); });
    const std::string err = testing::internal::GetCapturedStderr();
    // Staging and its notice still happen even though the file failed, and the drop stays true.
    // The failure is reported twice: as the returned sentence with the strerror text, and as one
    // stderr line naming the full intended path.
    EXPECT_EQ(staged, "Do it");
    EXPECT_EQ(end.notice, std::string(voice::kSummaryStaged));
    EXPECT_EQ(trouble, "The call transcript could not be saved: " + std::string(std::strerror(ENOTDIR)) + ".");
    EXPECT_EQ(err, "[call] could not write the call transcript " + (home.data() / "calls" / "call-42.md").string() +
                       ": " + std::strerror(ENOTDIR) + "\n");
    EXPECT_TRUE(end.drop);

    // No data folder at all is said the same way.
    testing::internal::CaptureStderr();
    // With no data folder, save_transcript returns its own sentence. Standard error is captured
    // only to keep it out of the test log.
    trouble = voice::save_transcript(std::nullopt, 42, "x");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(trouble, "The call transcript could not be saved: there is no data folder.");
}

// A calls folder left open to others by an older version is narrowed.
TEST(CallEnd, AnOpenCallsFolderIsMadePrivate) {
    testing_support::TempHome home;
    // The folder already exists with mode 0755, so write_transcript must narrow the mode of an
    // existing folder, not only set it on a new one.
    fs::create_directories(home.data() / "calls");
    fs::permissions(home.data() / "calls", fs::perms(0755));
    // write_transcript reports failure through its error member; here it must succeed.
    ASSERT_FALSE(voice::write_transcript(home.data(), 9, "x").error);
    EXPECT_EQ(fs::status(home.data() / "calls").permissions(), fs::perms(0700));
}

}  // namespace
