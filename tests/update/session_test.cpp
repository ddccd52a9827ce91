// The update steps of the window as tables: when the automatic check is due, which window shows,
// what each choice does to the updater and the run's fields, and what the page and windows say.
#include <gtest/gtest.h>

#include <future>

#include "support/temp_home.h"
#include "update/session.h"

using namespace std::chrono_literals;
using update::Choice;
using update::Effects;
using update::State;
using update::Window;

namespace {

// A fixed instant, so schedule rows and check times can be written as offsets from it.
const update::Instant t0 = update::Instant(1000h);

// A release with notes and empty link fields; the session tables need only its version.
const update::Release kRelease{"2.0", "## New\n- Boards", "", "", "", 0};

// An updater whose download never gets past its first step until the test ends, so a started
// download stays visible as Downloading.
struct HeldUpdater {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    update::Updater updater;
    HeldUpdater() : updater(config()) {}
    // Opening the gate in the destructor body releases any download thread blocked in bundle
    // before the updater member is destroyed.
    ~HeldUpdater() { gate.set_value(); }
    update::Config config() {
        update::Config c = update::Config::system(std::nullopt);
        // Any check against this port fails at once, so tests see Checking or Failed without
        // network access.
        c.trust.site = {"https://127.0.0.1:1/", "127.0.0.1"};  // nothing listens: a check fails at once
        // The lambda keeps its own copy of the shared future, so it can still wait on it if called
        // from the download thread.
        c.bundle = [opened = opened]() -> std::optional<std::filesystem::path> {
            opened.wait();
            return std::nullopt;
        };
        return c;
    }
};

// The names follow the order of the State variant's alternatives, because index() selects the
// entry; adding or reordering alternatives means changing this list.
std::string kind(const State& s) {
    static const char* names[] = {"Idle", "Checking", "UpToDate", "Available", "Downloading", "Ready", "Failed"};
    return names[s.index()];
}

}  // namespace

// check_due is true only when checks are enabled, screenshot mode is off, and there is either no
// earlier check or strictly more than six hours since it. At t0 + 6h exactly it is not due. A last
// check later than now is never due.
TEST(UpdateSchedule, DueOnlyWhenOnOutsideScreenshotsAndSixHoursOn) {
    struct Case {
        bool enabled, screenshot;
        std::optional<update::Instant> last;
        update::Instant now;
        bool due;
    } cases[] = {
        {true, false, std::nullopt, t0, true},  // the first frame checks at once
        {false, false, std::nullopt, t0, false},
        {true, true, std::nullopt, t0, false},
        {true, false, t0, t0 + 6h - 1ms, false},
        {true, false, t0, t0 + 6h, false},  // "more than" six hours
        {true, false, t0, t0 + 6h + 1ms, true},
        {false, false, t0, t0 + 7h, false},
        {true, false, t0 + 1h, t0, false},  // a clock that went back is no reason
    };
    for (const Case& c : cases)
        EXPECT_EQ(update::check_due(c.enabled, c.screenshot, c.last, c.now), c.due)
            << c.enabled << c.screenshot << (c.last ? (c.now - *c.last).count() : -1);
}

// Available is offered unless its version is the skipped or the put-off one. Downloading and Ready
// are offered even when skipped or put off, unless hidden. Failed is offered only after the
// window's own install, and only if that version is neither put off nor skipped. An open quit
// question hides the offer but not What's New, which comes before any offer.
TEST(UpdateWindows, WhichWindowShows) {
    const State available = update::Available{kRelease};
    const State downloading = update::Downloading{kRelease, 0.3f};
    const State ready = update::Ready{kRelease, "/apps/.quillmesh-update/new/Quillmesh.app"};
    struct Case {
        const char* what;
        State state;
        std::string skipped;
        std::optional<std::string> later;
        bool quit_dialog = false;
        bool whats_new = false;
        bool hidden = false;
        Window shown;
        bool from_window = false;  // the window's "Install now" started the download
    } cases[] = {
        {"offer", available, "", std::nullopt, false, false, false, Window::Offer},
        {"skipped", available, "2.0", std::nullopt, false, false, false, Window::None},
        {"another skipped", available, "1.9", std::nullopt, false, false, false, Window::Offer},
        {"put off", available, "", "2.0", false, false, false, Window::None},
        {"put off before an older one", available, "", "1.9", false, false, false, Window::Offer},
        {"downloading", downloading, "", std::nullopt, false, false, false, Window::Offer},
        {"downloading though skipped", downloading, "2.0", "2.0", false, false, false, Window::Offer},
        {"downloading hidden", downloading, "", std::nullopt, false, false, true, Window::None},
        {"ready though put off", ready, "", "2.0", false, false, false, Window::Offer},
        {"quit question open", ready, "", std::nullopt, true, false, false, Window::None},
        {"notes first", available, "", std::nullopt, false, true, false, Window::WhatsNew},
        {"notes with the quit question", update::Idle{}, "", std::nullopt, true, true, false, Window::WhatsNew},
        {"idle", update::Idle{}, "", std::nullopt, false, false, false, Window::None},
        {"checking", update::Checking{}, "", std::nullopt, false, false, false, Window::None},
        {"up to date", update::UpToDate{}, "", std::nullopt, false, false, false, Window::None},
        {"failed", update::Failed{"x"}, "", std::nullopt, false, false, false, Window::None},
        {"the window's install failed", update::Failed{"x"}, "", std::nullopt, false, false, false, Window::Offer,
         true},
        {"failed install put off", update::Failed{"x"}, "", "2.0", false, false, false, Window::None, true},
        {"failed install skipped", update::Failed{"x"}, "2.0", std::nullopt, false, false, false, Window::None, true},
        {"failed install, quit question", update::Failed{"x"}, "", std::nullopt, true, false, false, Window::None,
         true},
        {"idle after the window's install", update::Idle{}, "", std::nullopt, false, false, false, Window::None, true},
    };
    for (const Case& c : cases) {
        update::Session s;
        // installing records the release whose download the window's "Install now" started.
        if (c.from_window) s.installing = kRelease;
        s.update_later = c.later;
        if (c.whats_new) s.whats_new = update::WhatsNew{"0.2.28", "notes"};
        // hidden_in stores the variant index, so the window stays hidden while the updater remains
        // in that kind of state even as its progress changes.
        if (c.hidden) s.hidden_in = c.state.index();
        EXPECT_EQ(s.window(c.state, c.skipped, c.quit_dialog), c.shown) << c.what;
    }
}

TEST(UpdateWindows, EachChoiceLeadsToItsStateAndFields) {
    const std::string app = "/apps/.quillmesh-update/new/Quillmesh.app";
    const State available = update::Available{kRelease};
    const State downloading = update::Downloading{kRelease, 0.3f};
    const State ready = update::Ready{kRelease, app};
    const State failed = update::Failed{"Updates install into Quillmesh.app; this copy runs from a build folder."};
    struct Case {
        const char* what;
        State state;
        Choice choice;
        std::string after;  // the updater's state
        std::optional<std::string> later;
        std::string skipped;
        std::optional<update::Staged> staged;
        Effects effects;
        bool hidden = false;
        bool from_window = false;       // the window's "Install now" started the download before
        bool installing_after = false;  // a failure of the download is told in the window
    } cases[] = {
        {"later", available, Choice::Later, "Available", "2.0", "", std::nullopt, {}},
        {"skip", available, Choice::Skip, "Available", std::nullopt, "2.0", std::nullopt, {.save = true, .notice = std::nullopt}},
        {"install now", available, Choice::InstallNow, "Downloading", std::nullopt, "", std::nullopt, {}, false, false,
         true},
        {"hide the download", downloading, Choice::Hide, "Downloading", std::nullopt, "", std::nullopt,
         {.notice = "The update keeps downloading. Settings, Updates shows how far it is."}, true, true, false},
        // The offer a failed "Install now" left in the window.
        {"later after a failed install", failed, Choice::Later, "Failed", "2.0", "", std::nullopt, {}, false, true,
         true},
        {"skip after a failed install", failed, Choice::Skip, "Failed", std::nullopt, "2.0", std::nullopt,
         {.save = true, .notice = std::nullopt}, false, true, true},
        {"install again", failed, Choice::InstallNow, "Downloading", std::nullopt, "", std::nullopt, {}, false, true,
         true},
        {"a failure the window did not start", failed, Choice::InstallNow, "Failed", std::nullopt, "", std::nullopt,
         {}},
        {"restart now", ready, Choice::RestartNow, "Idle", "2.0", "", update::Staged{app, true},
         {.save = true, .quit = true, .notice = std::nullopt}},
        {"when I quit", ready, Choice::WhenIQuit, "Idle", "2.0", "", update::Staged{app, false},
         {.notice = "The update installs when you quit Quillmesh."}},
        // Choices that the drawn state does not offer change nothing.
        {"restart while offered", available, Choice::RestartNow, "Available", std::nullopt, "", std::nullopt, {}},
        {"later while ready", ready, Choice::Later, "Ready", std::nullopt, "", std::nullopt, {}},
        {"skip while downloading", downloading, Choice::Skip, "Downloading", std::nullopt, "", std::nullopt, {}},
        {"hide an offer", available, Choice::Hide, "Available", std::nullopt, "", std::nullopt, {}},
        {"nothing", available, Choice::None, "Available", std::nullopt, "", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        HeldUpdater held;
        held.updater.set(c.state);
        update::Session s;
        if (c.from_window) s.installing = kRelease;
        std::string skipped;
        // The drawn state is passed apart from the updater's own, and the skipped version is
        // written through the reference.
        const Effects effects = s.choose(held.updater, c.state, c.choice, skipped, nullptr);
        EXPECT_EQ(kind(held.updater.get()), c.after) << c.what;
        EXPECT_EQ(s.installing.has_value(), c.installing_after) << c.what;
        EXPECT_EQ(s.update_later, c.later) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
        EXPECT_EQ(s.staged_update, c.staged) << c.what;
        EXPECT_EQ(effects, c.effects) << c.what;
        EXPECT_EQ(s.hidden_in.has_value(), c.hidden) << c.what;
        // A staged update is the updater's to keep: no check or download may replace its files.
        EXPECT_EQ(held.updater.staged(), c.staged.has_value()) << c.what;
    }
}

// restart_to_install sets restart_when_ready, and follow keeps it only while a check, offer or
// download could still reach Ready. On Ready it stages the update for a relaunch, puts off the
// version and asks to save and quit; any other state drops the flag.
TEST(UpdateWindows, RestartAskedOnThePageWaitsForTheReadyUpdate) {
    const std::string app = "/apps/.quillmesh-update/new/Quillmesh.app";
    struct Case {
        State state;
        bool flag_after;
        std::string after;
        bool quit;
    } cases[] = {
        {update::Checking{}, true, "Checking", false},
        {update::Available{kRelease}, true, "Available", false},
        {update::Downloading{kRelease, 0.5f}, true, "Downloading", false},
        {update::Ready{kRelease, app}, false, "Idle", true},
        {update::Idle{}, false, "Idle", false},
        {update::UpToDate{}, false, "UpToDate", false},
        {update::Failed{"x"}, false, "Failed", false},
    };
    for (const Case& c : cases) {
        HeldUpdater held;
        held.updater.set(c.state);
        update::Session s;
        s.restart_to_install();
        const Effects effects = s.follow(held.updater);
        EXPECT_EQ(s.restart_when_ready, c.flag_after) << kind(c.state);
        EXPECT_EQ(kind(held.updater.get()), c.after) << kind(c.state);
        // A Ready row must ask for both effects; every other row asks for neither together.
        EXPECT_EQ(effects.quit && effects.save, c.quit) << kind(c.state);
        if (c.quit) {
            EXPECT_EQ(s.staged_update, (update::Staged{app, true}));
            EXPECT_EQ(s.update_later, "2.0");
        }
    }
}

// follow reports a failed download as a notice once, even when the window was hidden. A hidden
// download that reaches Ready brings the window back without a notice.
TEST(UpdateWindows, AFailedDownloadIsToldOnceAndAHiddenWindowComesBackWhenReady) {
    HeldUpdater held;
    update::Session s;
    held.updater.set(update::Downloading{kRelease, 0.1f});
    // The window is hidden in the Downloading kind of state, as the Hide choice would do.
    s.hidden_in = held.updater.get().index();
    EXPECT_EQ(s.follow(held.updater), Effects{});
    held.updater.set(update::Downloading{kRelease, 0.6f});
    EXPECT_EQ(s.window(held.updater.get(), "", false), Window::None);  // still hidden as it moves on
    held.updater.set(update::Failed{"The download failed. Try again later."});
    EXPECT_EQ(s.follow(held.updater).notice, "The update stopped: The download failed. Try again later.");
    EXPECT_EQ(s.follow(held.updater), Effects{});  // once

    held.updater.set(update::Downloading{kRelease, 0.1f});
    s.follow(held.updater);
    std::string skipped;
    s.choose(held.updater, held.updater.get(), Choice::Hide, skipped, nullptr);
    held.updater.set(update::Ready{kRelease, "/x/Quillmesh.app"});
    EXPECT_EQ(s.follow(held.updater), Effects{});  // a good end needs no notice: the window asks
    EXPECT_EQ(s.window(held.updater.get(), "", false), Window::Offer);
}

// When the window started the download, its failure produces no notice. offered keeps returning
// the release so the window can offer it again, until the updater leaves Failed and installing is
// cleared.
TEST(UpdateWindows, TheWindowsOwnFailedDownloadStaysInTheWindowUntilTheUpdaterMovesOn) {
    HeldUpdater held;
    update::Session s;
    std::string skipped;
    held.updater.set(update::Available{kRelease});
    s.choose(held.updater, held.updater.get(), Choice::InstallNow, skipped, nullptr);
    EXPECT_EQ(s.follow(held.updater), Effects{});
    held.updater.set(update::Failed{"Updates install into Quillmesh.app; this copy runs from a build folder."});
    EXPECT_EQ(s.follow(held.updater), Effects{});  // no notice: the window says it
    const State failed = held.updater.get();
    EXPECT_EQ(s.window(failed, "", false), Window::Offer);
    ASSERT_TRUE(s.offered(failed));
    EXPECT_EQ(*s.offered(failed), kRelease);

    // A new check replaces the failure: the window's part in it ends.
    held.updater.set(update::Checking{});
    s.follow(held.updater);
    // Moving to Checking ended the window's part, so the later check failure below is neither
    // shown nor offered.
    EXPECT_FALSE(s.installing);
    held.updater.set(update::Failed{"Could not check for updates (no connection to 127.0.0.1)."});
    EXPECT_EQ(s.window(held.updater.get(), "", false), Window::None);
    EXPECT_FALSE(s.offered(held.updater.get()));
}

// check_now clears the skipped and put-off versions, records the check time and starts a check.
// install_now also clears the skipped version and sets restart_when_ready, so the update installs
// as soon as it is ready.
TEST(UpdateWindows, CheckNowOffersASkippedVersionAgain) {
    HeldUpdater held;
    update::Session s;
    s.update_later = "2.0";
    std::string skipped = "2.0";
    s.check_now(held.updater, t0, skipped, nullptr);
    EXPECT_EQ(skipped, "");
    EXPECT_EQ(s.update_later, std::nullopt);
    EXPECT_EQ(s.last_update_check, t0);
    const std::string after = kind(held.updater.get());
    // Both states are accepted because the check against the closed port may already have failed
    // when get is read.
    EXPECT_TRUE(after == "Checking" || after == "Failed") << after;

    skipped = "2.0";
    s.install_now(held.updater, kRelease, skipped, nullptr);
    EXPECT_TRUE(s.restart_when_ready);
    EXPECT_EQ(skipped, "");
}

// The count is inserted as given, and only "tab" changes to "tabs" above one. With zero tabs,
// ready_sentence drops the clause and restart_sentence returns an empty string.
TEST(UpdateTexts, TabsAndStates) {
    EXPECT_EQ(update::ready_sentence(0), "Ready. Quillmesh restarts to finish.");
    EXPECT_EQ(update::ready_sentence(1),
              "Ready. Quillmesh restarts to finish; your 1 open tab reopen with their conversations.");
    EXPECT_EQ(update::ready_sentence(3),
              "Ready. Quillmesh restarts to finish; your 3 open tabs reopen with their conversations.");
    EXPECT_EQ(update::restart_sentence(0), "");
    EXPECT_EQ(update::restart_sentence(1), "Quillmesh restarts to finish. Your 1 open tab come back with their conversations.");
    EXPECT_EQ(update::restart_sentence(2),
              "Quillmesh restarts to finish. Your 2 open tabs come back with their conversations.");

    using update::StateLine;
    using update::Tone;
    // Downloading shows the share as a whole percent, so 0.996 reads 100%. Failed shows its
    // message unchanged in orange, and Idle gives an empty line.
    struct Case {
        State state;
        StateLine line;
    } cases[] = {
        {update::Idle{}, {}},
        {update::Checking{}, {"Checking…", Tone::Dim}},
        {update::UpToDate{}, {"You have the newest version.", Tone::Green}},
        {update::Available{kRelease}, {"Quillmesh 2.0 is available.", Tone::Gold}},
        {update::Downloading{kRelease, 0.5f}, {"Downloading 2.0… 50%", Tone::Dim}},  // size unknown
        {update::Downloading{kRelease, 0.996f}, {"Downloading 2.0… 100%", Tone::Dim}},
        {update::Downloading{kRelease, 0}, {"Downloading 2.0… 0%", Tone::Dim}},
        {update::Ready{kRelease, "/x"}, {"2.0 is ready and installs when Quillmesh restarts.", Tone::Green}},
        {update::Failed{"unknown app folder"}, {"unknown app folder", Tone::Orange}},
    };
    for (const Case& c : cases) EXPECT_EQ(update::state_line(c.state), c.line) << kind(c.state);
}

// leave_install_failure writes the reason to a file in the folder. take_install_failure returns
// that text and deletes the file, so the next start reports the failure only once.
TEST(InstallFailure, LeftForTheNextStartAndTakenOnce) {
    testing_support::TempHome home;
    const auto folder = home.root();
    EXPECT_EQ(update::take_install_failure(folder), std::nullopt);
    update::leave_install_failure(folder, "Permission denied");
    EXPECT_EQ(update::take_install_failure(folder), "Permission denied");
    EXPECT_EQ(update::take_install_failure(folder), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder / "update-failed.txt"));
    EXPECT_EQ(update::install_failed_sentence("Permission denied", "0.2.28"),
              "The update could not be installed (Permission denied). This is still Quillmesh 0.2.28.");
}
