// A key typed into a window on the test display, through the frame loop to a real pty and back:
// the key goes out when it is read, and its echo is drawn by the next frame without any other
// input. The window's refresh is an hour, so a frame the pacing held back would never come.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gui/shell.h"
#include "support/temp_home.h"
#include "support/test_window.h"
#include "support/xdnd_source.h"
#include "term/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The key that types `keysym` on the display's keyboard map (0 when none does).
xcb_keycode_t keycode_of(xcb_connection_t* conn, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(conn);
    int count = setup->max_keycode - setup->min_keycode + 1;
    auto* map = xcb_get_keyboard_mapping_reply(
        conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, std::uint8_t(count)), nullptr);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i)
        if (syms[i] == keysym) found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    std::free(map);
    return found;
}

// Presses and releases a key in the window, as the server would deliver it.
void type_key(testing_support::XdndSource& x, xcb_window_t window, xcb_keysym_t keysym) {
    for (auto type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t e{};
        e.response_type = std::uint8_t(type);
        e.detail = keycode_of(x.connection(), keysym);
        e.root = x.root();
        e.event = window;
        e.same_screen = 1;
        xcb_send_event(x.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(x.connection());
}

// What the reader thread saw and what each frame drew.
struct Seen {
    std::mutex mutex;
    std::vector<Clock::time_point> outputs;          // each batch of output the reader fed
    std::optional<Clock::time_point> echo_arrived;   // the batch that brought the typed letter
    struct Frame {
        Clock::time_point start;
        bool shows_echo = false;
        bool had_keys = false;  // key or text events reached the frame itself
    };
    std::vector<Frame> frames;
};

// One terminal running `command`, shown in every frame; the window closes once `done` says so
// (the housekeeping looks every 50 ms, so a run never waits for a frame that does not come).
class TerminalWindow : public gui::App {
public:
    TerminalWindow(gui::CreationContext& cc, const std::string& command, const std::string& folder, Seen& seen,
                   char letter)
        : window_(cc.window), repaint_(cc.repaint), seen_(seen), letter_(letter) {
        repaint_->set_refresh(1h);
        terminal_ = term::Terminal::spawn(command, folder, [this, repaint = repaint_] {
            note_output();
            repaint->request_output();
        });
        raw_ = terminal_.get();
    }
    ~TerminalWindow() override {
        raw_ = nullptr;
        terminal_.reset();
    }

    term::Terminal& terminal() { return *terminal_; }
    std::function<bool(const Seen&, const term::Terminal&)> done;
    std::function<void()> after_first_frame;

    // As the program does: the keys are the terminal's, also the ones whose text follows.
    void keys_between_frames(ImGuiContext*, gui::FrameInput& input) override {
        if (terminal_->handle_input(input, *window_)) repaint_->input_sent();
        for (std::size_t i = 0; i < input.events.size(); ++i)
            if (input.events[i].kind == gui::EventKind::Key && input.events[i].pressed) input.consume(i);
    }
    void ui(ImGuiContext*, gui::FrameInput& input) override {
        Seen::Frame frame;
        frame.start = Clock::now();
        frame.shows_echo = terminal_->screen_text().find(letter_) != std::string::npos;
        frame.had_keys = std::any_of(input.events.begin(), input.events.end(), [](const gui::Event& e) {
            return (e.kind == gui::EventKind::Key && e.pressed) || e.kind == gui::EventKind::Text;
        });
        terminal_->mark_shown();
        terminal_->frame_done(true);
        repaint_->wake_after(50);  // every frame takes the housekeeping's wake-up
        std::lock_guard lock(seen_.mutex);
        seen_.frames.push_back(frame);
        if (seen_.frames.size() == 1 && after_first_frame) after_first_frame();
    }
    void housekeeping() override {
        {
            std::lock_guard lock(seen_.mutex);
            if (done && done(seen_, *terminal_)) return window_->close();
        }
        if (Clock::now() > give_up_) return window_->close();
        repaint_->wake_after(50);
    }

private:
    // On the reader thread, which the terminal joins before it is gone.
    void note_output() {
        term::Terminal* terminal = raw_.load();
        if (!terminal) return;
        const auto now = Clock::now();
        const bool echoed = terminal->screen_text().find(letter_) != std::string::npos;
        std::lock_guard lock(seen_.mutex);
        seen_.outputs.push_back(now);
        if (echoed && !seen_.echo_arrived) seen_.echo_arrived = now;
    }

    gui::Window* window_;
    std::shared_ptr<gui::Repaint> repaint_;
    Seen& seen_;
    char letter_;
    std::unique_ptr<term::Terminal> terminal_;
    std::atomic<term::Terminal*> raw_{nullptr};  // set once the spawn returned
    const Clock::time_point give_up_ = Clock::now() + 5s;
};

}  // namespace

TEST(Typing, AKeyGoesOutWhenReadAndItsEchoIsTheNextFrame) {
    testing_support::TempHome home;
    Seen seen;
    testing_support::XdndSource x;
    gui::ShellResult r = testing_support::run_test_window(400, 300, [&](gui::CreationContext& cc) {
        auto app = std::make_unique<TerminalWindow>(cc, "cat", home.root().string(), seen, 'q');
        app->after_first_frame = [&x] {
            auto window = x.find_window("Quillmesh");
            ASSERT_TRUE(window);
            type_key(x, *window, 'q');
        };
        app->done = [](const Seen& s, const term::Terminal&) {
            return !s.frames.empty() && s.frames.back().shows_echo;
        };
        return std::unique_ptr<gui::App>(std::move(app));
    });
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_TRUE(seen.echo_arrived) << "the key never reached the program";
    // No frame took the key: it went to the pty between frames.
    for (const Seen::Frame& f : seen.frames) EXPECT_FALSE(f.had_keys);
    // The first frame after the echo arrived shows it; nothing but the echo asked for it.
    auto after = std::find_if(seen.frames.begin(), seen.frames.end(),
                              [&](const Seen::Frame& f) { return f.start >= *seen.echo_arrived; });
    ASSERT_NE(after, seen.frames.end()) << "the echo was never drawn";
    EXPECT_TRUE(after->shows_echo);
}

TEST(Typing, AFloodIsStillCoalesced) {
    testing_support::TempHome home;
    Seen seen;
    gui::ShellResult r = testing_support::run_test_window(400, 300, [&](gui::CreationContext& cc) {
        // The flood starts once the window shows the terminal, so that all of it asks for frames.
        auto app = std::make_unique<TerminalWindow>(cc, "read -r go; seq 1 200000; exit", home.root().string(), seen,
                                                    'q');
        app->after_first_frame = [window = app.get()] { window->terminal().write("go\r"); };
        app->done = [](const Seen&, const term::Terminal& t) { return t.exited(); };
        return std::unique_ptr<gui::App>(std::move(app));
    });
    ASSERT_FALSE(r.error) << *r.error;
    // A frame at once for the first output and after each pause in it; the rest waits for the
    // next refresh, an hour away.
    std::size_t pauses = 0;
    for (std::size_t i = 1; i < seen.outputs.size(); ++i)
        pauses += seen.outputs[i] - seen.outputs[i - 1] > gui::Repaint::kStreamGap;
    ASSERT_GT(seen.outputs.size(), 20u);
    EXPECT_LE(seen.frames.size(), 2 + pauses) << seen.outputs.size() << " batches of output";
}
