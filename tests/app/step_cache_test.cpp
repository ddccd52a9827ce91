/*
 * Tests for app::cached_steps, which returns a transcript file's parsed steps from a shared cache
 * and runs each parse as a separate job. The fixture drives it with a manual clock and manual
 * threads, so each test decides when time passes, when queued parse jobs run and whether starting
 * one is refused. A first look at a file queues one job and returns nothing. While that job is
 * busy no second one starts; when it runs it stores the steps and asks for a frame. A changed
 * modification time is parsed again only once more than 2 s have passed, and a missing file is
 * never parsed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/step_cache.h"
#include "gui/repaint.h"
#include "support/eventually.h"
#include "support/file_times.h"
#include "support/manual_clock.h"
#include "support/manual_threads.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using subagents::Step;
using testing_support::ManualClock;
using testing_support::set_mtime_ms;
using testing_support::TempHome;
using testing_support::write_file;

namespace {

// One JSONL assistant record with a single text block. The text is pasted in unescaped, so it must
// hold no quote or backslash.
std::string said(const std::string& text) {
    return R"({"parentUuid":"p","type":"assistant","message":{"content":[{"type":"text","text":")" + text + "\"}]}}\n";
}

struct StepCacheTest : ::testing::Test {
    TempHome home;
    ManualClock clock;
    testing_support::ManualThreads threads;
    // Shared pointers, since cached_steps takes the cache and the repaint by shared_ptr and a
    // parse job outlives the call.
    std::shared_ptr<app::StepCache> cache = std::make_shared<app::StepCache>();
    std::shared_ptr<gui::Repaint> repaint = std::make_shared<gui::Repaint>();
    fs::path file = home.root() / "s.jsonl";

    // Each look hands cached_steps the manual starter, so a parse is queued in threads.jobs
    // instead of running.
    std::vector<Step> look() { return app::cached_steps(cache, repaint, file, clock, threads.start()); }
    // Sets an exact millisecond mtime so each test picks the times the cache compares.
    void write(const std::string& text, std::uint64_t mtime) {
        write_file(file, said(text));
        set_mtime_ms(file, mtime);
    }
};

}  // namespace

TEST_F(StepCacheTest, ParsesOnceOnAThreadAndAsksForARepaint) {
    write("first", 1'000'000);
    EXPECT_TRUE(look().empty());
    // The second look comes within 2 s, and the entry is still busy.
    EXPECT_TRUE(look().empty());  // within 2 s, and busy: no second parse
    ASSERT_EQ(threads.jobs.size(), 1u);
    repaint->frame_started();
    threads.run_all();
    // After the job runs, next_frame is no longer max, which shows the job asked for a frame.
    EXPECT_NE(repaint->next_frame(), gui::Repaint::Clock::time_point::max());
    EXPECT_EQ(look(), (std::vector<Step>{{"text", "first"}}));

    // The time is looked at again only after 2 s; the same time starts nothing.
    clock.advance(2001ms);
    EXPECT_EQ(look().size(), 1u);
    // asked counts start requests: after 2001 ms the time was read again but was unchanged, so it
    // is still 1.
    EXPECT_EQ(threads.asked, 1);
}

TEST_F(StepCacheTest, ChangedFileIsParsedAgainAfterTwoSeconds) {
    write("first", 1'000'000);
    look();
    threads.run_all();
    write("second", 1'005'000);
    // A difference of exactly 2000 ms is not more than 2 s, so the new mtime is not yet looked at.
    clock.advance(2000ms);  // exactly 2 s still counts as recent
    EXPECT_EQ(look(), (std::vector<Step>{{"text", "first"}}));
    EXPECT_TRUE(threads.jobs.empty());
    clock.advance(1ms);
    EXPECT_EQ(look(), (std::vector<Step>{{"text", "first"}}));  // old steps while it parses
    ASSERT_EQ(threads.jobs.size(), 1u);
    // A parse still running holds off another one, however long it takes.
    write("third", 1'009'000);
    clock.advance(5000ms);
    look();
    EXPECT_EQ(threads.jobs.size(), 1u);
    threads.run_all();
    EXPECT_EQ(look(), (std::vector<Step>{{"text", "third"}}));
    // That parse kept the time it started from, so the write during it is looked at once more.
    clock.advance(2001ms);
    look();
    EXPECT_EQ(threads.jobs.size(), 1u);
}

TEST_F(StepCacheTest, MissingFileIsNeverParsed) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(look().empty());
        clock.advance(3s);
    }
    // No start is ever asked for a file that is not there.
    EXPECT_EQ(threads.asked, 0);
}

TEST_F(StepCacheTest, ThreadThatCannotStartLeavesTheFileFreeForTheNextLook) {
    write("first", 1'000'000);
    threads.refuse = true;
    look();
    EXPECT_EQ(threads.asked, 1);
    // A refused start clears busy again; otherwise the file would never be parsed.
    EXPECT_FALSE(cache->entries[file].busy);
    threads.refuse = false;
    clock.advance(2001ms);
    look();
    ASSERT_EQ(threads.jobs.size(), 1u);
    threads.run_all();
    EXPECT_EQ(look(), (std::vector<Step>{{"text", "first"}}));
}

TEST_F(StepCacheTest, RealThreadStoresItsSteps) {
    write("first", 1'000'000);
    // Without a starter argument, cached_steps starts a real thread. busy is read under
    // cache->mutex while that thread may be writing.
    app::cached_steps(cache, repaint, file, clock);
    EXPECT_TRUE(testing_support::eventually([&] {
        std::lock_guard lock(cache->mutex);
        return !cache->entries[file].busy;
    }));
    EXPECT_EQ(app::cached_steps(cache, repaint, file, clock), (std::vector<Step>{{"text", "first"}}));
}
