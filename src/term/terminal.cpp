#include "term/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <vector>

#include "process/exec_image.h"
#include "process/folder_state.h"
#include "term/activity.h"
#include "term/child_setup.h"
#include "term/clock.h"
#include "term/grid_limits.h"
#include "term/held_work.h"
#include "term/holder_watch.h"
#include "term/line_break.h"
#include "term/pty.h"
#include "term/pty_watch.h"
#include "term/typing_answers.h"
#include "utf8_text/utf8_text.h"

extern char** environ;

namespace term {

struct Terminal::Shared {
    std::mutex screen_mutex;
    Screen screen{kStartRows, kStartCols};
    bool broken = false;  // feeding failed part-way: the model can no longer be trusted
    Activity activity;                        // under screen_mutex
    TypingAnswers typing;                     // under screen_mutex
    HeldWork held_work;                       // under screen_mutex
    std::optional<EnterToJudge> enter;        // under screen_mutex
    std::atomic<uint64_t> line_break{0};      // the serial of the last turn that was a line break
    std::atomic<uint64_t> last_output_ms{0};  // the activity's last work, for readers without the lock
    std::atomic<uint64_t> last_own_work_ms{0};  // the same less what kept work going while keys were typed
    std::atomic<uint64_t> screen_changes{0};
    std::atomic<uint64_t> first_change_ms{0};  // the first change since it was last taken (0: none)
    std::atomic<bool> exited{false};
    std::atomic<bool> shown{false};  // drawn in the last frame: its output asks for frames
    std::atomic<bool> watch_holders{false};  // the agent is known: programs it opens are looked for
    std::atomic<bool> held{false};           // what the last look found: a program holds the terminal
    std::atomic<bool> keys_to_program{false};  // or one that does not count yet, seen on two looks
    std::atomic<bool> keys{false};           // keys went to the program (the I/O thread takes it)
    std::mutex mark_mutex;
    process::AgentMark mark;  // under mark_mutex

    // Every byte for the child goes through the outbox, in order. A chunk with a pause waits
    // that long after everything before it has been written (the Enter after a message).
    // The terminal's answers to queries wait up to kMaxRepliesWaiting bytes: a program that asks
    // and never reads gets no more answers; what the user types or pastes is never dropped.
    struct Chunk {
        std::string bytes;
        uint32_t pause_ms = 0;
        bool reply = false;
    };
    std::mutex write_mutex;
    std::deque<Chunk> outbox;
    size_t replies_waiting = 0;  // bytes of the outbox's replies
    std::optional<std::chrono::steady_clock::time_point> head_due;  // of a paused chunk at the head
    int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> stopping{false};

    ~Shared() {
        if (wake_fd >= 0) close(wake_fd);
    }
    void wake() {
        uint64_t one = 1;
        ssize_t ignored = ::write(wake_fd, &one, sizeof one);
        (void)ignored;
    }
    struct Flushed {
        bool blocked = false;  // the pty is full: wait until it can take more
        int wait_ms = -1;      // a paused chunk is due then (-1: nothing waits)
    };
    // Writes what is due until the pty would block. A gone child loses its input.
    Flushed flush(int master) {
        std::lock_guard lock(write_mutex);
        while (!outbox.empty()) {
            Chunk& head = outbox.front();
            if (head.pause_ms) {
                auto now = std::chrono::steady_clock::now();
                if (!head_due) head_due = now + std::chrono::milliseconds(head.pause_ms);
                if (now < *head_due) {
                    auto left = std::chrono::ceil<std::chrono::milliseconds>(*head_due - now).count();
                    return {false, int(left)};
                }
                head.pause_ms = 0;
                head_due.reset();
            }
            size_t done = 0;
            while (done < head.bytes.size()) {
                ssize_t w = ::write(master, head.bytes.data() + done, head.bytes.size() - done);
                if (w > 0) {
                    done += size_t(w);
                } else if (w < 0 && errno == EINTR) {
                    continue;
                } else if (w < 0 && errno == EAGAIN) {
                    head.bytes.erase(0, done);
                    if (head.reply) replies_waiting -= done;
                    return {true, -1};
                } else {
                    outbox.clear();
                    head_due.reset();
                    replies_waiting = 0;
                    return {};
                }
            }
            if (head.reply) replies_waiting -= head.bytes.size();
            outbox.pop_front();
        }
        return {};
    }
    // Output that changed what the screen shows may be work: the activity tells, less what only
    // answers the user's keys. Called with the screen locked, after every batch: only the rows that
    // changed are read again.
    void note_output(uint64_t now) {
        held_work.drawing(activity, now);
        if (!typing.seen(activity, screen.live_digest(), now, [&] { return screen.live_text(); })) return;
        judge_enter(now);
        if (auto work = held_work.output({activity.last_work_ms(), typing.own_work_ms()},
                                         [&] { return screen.live_text(); }))
            tell(*work);
        ++screen_changes;
        uint64_t none = 0;
        first_change_ms.compare_exchange_strong(none, std::max<uint64_t>(now, 1));
    }
    // An Enter after which the input still holds its text was a line break: what answered it
    // answers typing, and the turn it made is taken back (Terminal::take_line_break).
    void judge_enter(uint64_t now) {
        if (!enter) return;
        if (now >= enter->ms + kLineBreakShowsWithinMs) {
            enter.reset();
            return;
        }
        if (!shows_line_break(screen, enter->row, enter->typed, enter->after)) return;
        activity.set_last_work_ms(enter->work_ms);
        typing.set_own_work_ms(enter->own_work_ms);
        typing.typed(now, kLineBreakAnswerMs);
        line_break = enter->serial;
        enter.reset();
    }
    void tell(Work work) {
        last_output_ms = work.all;
        last_own_work_ms = work.own;
    }
    // One look for a program the agent opened, and what it changes of the work told.
    void look_for_holders(HolderWatch& holders, HolderWatch::Clock::time_point at) {
        process::AgentMark agent;
        {
            std::lock_guard lock(mark_mutex);
            agent = mark;
        }
        // Without a sign of the agent's own, its last output before now tells it from what came after.
        if (!agent.anchor_ms) agent.anchor_ms = last_own_work_ms;
        const HolderWatch::Found found = holders.look(at, agent);
        std::lock_guard lock(screen_mutex);
        held = found.held;
        keys_to_program = found.seen_again;
        if (broken) return;
        if (auto work = held_work.looked(found, activity, typing, [&] { return screen.recent_text(screen.rows()); }))
            tell(*work);
    }
    void queue(std::string_view bytes, uint32_t pause_ms = 0) {
        if (bytes.empty()) return;
        {
            std::lock_guard lock(write_mutex);
            outbox.push_back({std::string(bytes), pause_ms});
        }
        wake();
    }
    void queue_reply(std::string_view bytes) {
        if (bytes.empty()) return;
        {
            std::lock_guard lock(write_mutex);
            if (replies_waiting + bytes.size() > kMaxRepliesWaiting) return;  // whole answers or none
            replies_waiting += bytes.size();
            if (!outbox.empty() && outbox.back().reply)
                outbox.back().bytes.append(bytes);  // one chunk for a run of answers
            else
                outbox.push_back({std::string(bytes), 0, true});
        }
        wake();
    }
};

namespace {
// What one read may take, and how much output is fed before the loop turns to the child's
// input again: a batch is a few milliseconds of parsing at most.
constexpr size_t kReadBlock = 256 * 1024;
constexpr size_t kBatch = 256 * 1024;
// The pty's own buffer on our side. A read that got less took all it held: the rest is still on
// its way, and its arrival wakes the wait. Reading on until the pty says it is empty would first
// wait for the kernel to finish moving what the child wrote, which slows the child's writing.
// Once the other side is gone no arrival will wake the wait again: then it reads to the end.
constexpr ssize_t kPtyHolds = 4096;
constexpr uint64_t kForegroundRefreshMs = 1000;
}  // namespace

// Reads the child's output into the screen and writes queued input, until the output ends or
// the terminal is dropped.
void Terminal::io_loop(std::shared_ptr<Shared> shared, int master, pid_t shell, Repaint repaint) {
    PtyWatch watch(master, shared->wake_fd);
    HolderWatch holders(master, shell);
    if (!watch.ok()) {
        std::string why = std::strerror(errno);
        {
            std::lock_guard lock(shared->screen_mutex);
            shared->screen.feed("\x1b[31mCould not read the program's output: " + why + "\x1b[0m\r\n");
        }
        shared->exited = true;
        if (repaint) repaint();
        return;
    }
    std::vector<char> block(kReadBlock);
    bool more = true;  // output may be waiting that no edge will announce: read before waiting
    bool hung_up = false;  // reported once: a batch cut short must still read to the end
    for (;;) {
        Shared::Flushed flushed = shared->flush(master);
        watch.want_room(flushed.blocked);
        int wait_ms = more ? 0 : flushed.wait_ms;
        const bool watching = shared->watch_holders;
        if (watching) {
            const int look_in = holders.due_in_ms(HolderWatch::Clock::now());
            if (look_in >= 0) wait_ms = wait_ms < 0 ? look_in : std::min(wait_ms, look_in);
        }
        PtyWatch::Ready ready = watch.wait(wait_ms);
        if (ready.failed) break;
        if (ready.woken && shared->stopping) return;
        // Looked for before the output is judged: what a program just opened drew is none of the
        // agent's work.
        if (watching) {
            const auto at = HolderWatch::Clock::now();
            if (shared->keys.exchange(false)) holders.keyed(at);
            if (holders.due(at, more || ready.output)) shared->look_for_holders(holders, at);
        }
        hung_up = hung_up || ready.hangup;
        if (!more && !ready.output) continue;  // writing happens at the top of the loop
        // The pty hands over a few kilobytes a read: read on while it holds more, and parse while
        // the kernel refills it. A frame holding the screen does not stop the reading; what
        // came meanwhile is fed once the screen is free.
        size_t pending = 0, fed = 0;
        bool ended = false, empty = false, judged = false;
        for (;;) {
            ssize_t n = ::read(master, block.data() + pending, block.size() - pending);
            if (n > 0) {
                pending += size_t(n);
                empty = n < kPtyHolds && !hung_up;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                empty = true;
                if (pending == 0) break;
            } else {
                ended = true;  // end of output (EIO once the last holder of the other side is gone)
                if (pending == 0) break;
            }
            std::unique_lock lock(shared->screen_mutex, std::try_to_lock);
            if (!lock.owns_lock()) {
                if (n > 0 && pending < block.size()) continue;
                lock.lock();
            }
            std::string replies;
            fed += pending;
            bool last = ended || empty || fed >= kBatch;
            if (!shared->broken) {
                try {
                    shared->screen.feed(std::string_view(block.data(), pending));
                    replies = shared->screen.take_output();
                    // What the batch showed is judged once, before anything is answered.
                    if (last) {
                        shared->note_output(now_ms());
                        judged = true;
                    }
                } catch (...) {
                    shared->broken = true;
                }
            }
            lock.unlock();
            shared->queue_reply(replies);
            pending = 0;
            if (last) break;
        }
        more = !ended && !empty;
        if (fed && !judged) {  // the read that ended the batch got nothing
            std::lock_guard lock(shared->screen_mutex);
            if (!shared->broken) shared->note_output(now_ms());
        }
        if (fed) {
            holders.saw_output(HolderWatch::Clock::now());
            // Output nobody sees draws nothing: the housekeeping picks up the status it changes.
            if (repaint && shared->shown) repaint();
        }
        if (ended) break;
    }
    shared->exited = true;
    if (repaint) repaint();
}

namespace {

// Read for every tab each second: a plain read into the stack, no stream.
std::optional<std::string> process_name(pid_t pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[256];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    std::string_view line(buffer, std::size_t(n));
    line = line.substr(0, line.find('\n'));
    std::string name(utf8_text::trim(utf8_text::to_valid(line)));
    if (name.empty()) return std::nullopt;
    return name;
}

// The arguments a process runs with now (changed by an exec); empty when unknown.
std::vector<std::string> process_arguments(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> out;
    std::string arg;
    while (std::getline(in, arg, '\0')) out.push_back(arg);
    return out;
}

}  // namespace

namespace {
std::atomic<uint64_t> terminals{0};
}  // namespace

Terminal::Terminal() : shared_(std::make_shared<Shared>()), clock_(now_ms), serial_(++terminals) {}

Terminal::~Terminal() {
    if (io_.joinable()) {
        // The loop only ever waits in poll, which the wake-up ends; it holds the screen lock at
        // most for one block.
        shared_->stopping = true;
        shared_->wake();
        io_.join();
    }
    pty_.reset();  // hangs up and hands the child to the reaper
}

std::unique_ptr<Terminal> Terminal::blank() { return std::unique_ptr<Terminal>(new Terminal()); }

std::unique_ptr<Terminal> Terminal::demo(std::string_view bytes) {
    auto t = blank();
    t->shared_->screen.feed(bytes);
    t->shared_->screen.take_output();  // nobody to answer
    return t;
}

std::unique_ptr<Terminal> Terminal::spawn(const std::string& command, const std::string& cwd, Repaint repaint,
                                          GridSize size) {
    auto t = blank();
    t->cwd_ = cwd;
    if (size != GridSize{}) t->resize(size.rows, size.cols, 0, 0);  // no child yet: the model only
    if (const auto folder = process::folder_state(cwd); !folder.folder()) {
        t->fail("the project folder " + process::folder_fault(folder) + ": " + cwd);
        return t;
    }
    std::vector<std::string> inherited;
    for (char** p = environ; p && *p; ++p) inherited.emplace_back(*p);
    process::ExecImage image;
    std::string shell = login_shell();
    image.argv = shell_arguments(shell, command);
    image.env = terminal_environment(inherited, utf8_locale_installed).build();
    image.cwd = cwd;
    auto started = Pty::start(image, t->rows, t->cols);
    if (auto* error = std::get_if<std::string>(&started)) {
        t->fail(*error);
        return t;
    }
    t->pty_ = std::move(std::get<std::unique_ptr<Pty>>(started));
    if (!utf8_text::trim(command).empty()) t->launch_argv_ = image.argv;
    t->start_io(std::move(repaint));
    return t;
}

void Terminal::start_io(Repaint repaint) {
    io_ = std::thread(io_loop, shared_, pty_->master(), pty_->pid(), std::move(repaint));
}

void Terminal::fail(const std::string& message) {
    start_error_ = message;
    shared_->exited = true;
    shared_->screen.feed("\x1b[31mCould not start: " + message + "\x1b[0m\r\n");
}

namespace {
// Enter, alone or after what it sends (not a key with Alt, which starts with Esc).
bool ends_with_enter(std::string_view bytes) { return bytes.ends_with('\r') && !bytes.starts_with('\x1b'); }
}  // namespace

namespace {
constexpr std::string_view kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";

// The text of a message being typed after `bytes`: their text and pastes added, Backspace taking
// the last character back, a line break for Shift+Enter (Esc and CR), Ctrl+J and one in a paste;
// other keys (with Esc) leave it.
void type_into(std::string& line, std::string_view bytes, size_t cap) {
    bool paste = false;
    if (bytes.starts_with(kPasteStart)) {
        bytes.remove_prefix(kPasteStart.size());
        if (bytes.ends_with(kPasteEnd)) bytes.remove_suffix(kPasteEnd.size());
        paste = true;
    } else if (bytes == "\x1b\r") {
        bytes = "\n";
    } else if (bytes.starts_with('\x1b')) {
        return;
    }
    for (char c : bytes) {
        if (c == '\x7f' || c == '\b') {
            while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
            if (!line.empty()) line.pop_back();
        } else if ((static_cast<unsigned char>(c) >= 0x20 || c == '\n' || (paste && c == '\r')) && line.size() < cap) {
            line += c == '\r' ? '\n' : c;
        }
    }
}
}  // namespace

void Terminal::send(std::string_view bytes, uint32_t pause_ms, std::optional<std::string_view> sent_text) {
    if (bytes.empty()) return;
    // Keys for a program the agent opened (an editor), also in its first moments, are no part of the
    // agent's turns, and what answers them is no work of the agent's even after Enter. A reader of
    // the terminal found on one look only is taken for none: an agent's own short command would
    // otherwise cost a turn.
    const bool program = shared_->held || shared_->keys_to_program;
    take_line_break();
    const uint64_t serial = turn_.serial;
    if (!program) note_typing(bytes, sent_text);
    {
        // What the program draws in answer to keys is not its work; after Enter it is, unless the
        // program took it as a line break in its input.
        std::lock_guard lock(shared_->screen_mutex);
        std::optional<EnterToJudge>& enter = shared_->enter;
        if (ends_with_enter(bytes) && !program) {
            enter.reset();
            if (judge_line_breaks_ && turn_.serial != serial && !sent_text && !turn_.typed.empty())
                enter = EnterToJudge{.serial = turn_.serial,
                                     .ms = now_ms(),
                                     .row = turn_.text,
                                     .typed = turn_.typed,
                                     .after = {},
                                     .work_ms = shared_->activity.last_work_ms(),
                                     .own_work_ms = shared_->typing.own_work_ms()};
            shared_->typing.sent();
        } else {
            if (enter && !program) type_into(enter->after, bytes, kTypedKept);
            shared_->typing.typed(now_ms());
        }
    }
    if (observer_) observer_(bytes);
    if (pty_ && !exited()) {
        shared_->keys = true;  // a program may have come for them, or with them
        shared_->queue(bytes, pause_ms);
    }
}

void Terminal::take_line_break() const {
    if (!turn_.serial || shared_->line_break.load() != turn_.serial) return;
    // The backslash that asked for the line break is gone from the input.
    std::string_view before = typed_before_enter_;
    if (before.ends_with('\\')) before.remove_suffix(1);
    std::string typed = std::string(before) + "\n" + typed_since_enter_;
    if (typed.size() > kTypedKept) typed.resize(kTypedKept);
    typed_since_enter_ = utf8_text::to_valid(typed);
    turn_ = turn_before_;
}

const Turn& Terminal::last_turn() const {
    take_line_break();
    return turn_;
}

void Terminal::note_typing(std::string_view bytes, std::optional<std::string_view> sent_text) {
    if (!ends_with_enter(bytes)) {
        type_into(typed_since_enter_, bytes, kTypedKept);
        return;
    }
    static std::atomic<uint64_t> turns{0};
    turn_before_ = turn_;
    turn_ = Turn{};
    turn_.serial = ++turns;
    turn_.ms = clock_();
    type_into(typed_since_enter_, bytes.substr(0, bytes.size() - 1), kTypedKept);
    turn_.typed = sent_text ? std::string(*sent_text) : utf8_text::to_valid(typed_since_enter_);
    typed_before_enter_ = std::move(typed_since_enter_);
    typed_since_enter_.clear();
    if (auto screen = lock_screen()) {
        const CursorPos cursor = screen->cursor();
        turn_.line = screen->live_first_number() + cursor.row;
        turn_.alt = screen->modes().alt_screen;
        turn_.clears = screen->main_clears();
        turn_.redraws = screen->redraws();
        if (!sent_text) turn_.text = screen->live_row_unfaint(cursor.row, cursor.col);
    }
    if (sent_text) turn_.text = *sent_text;
}

std::function<void(std::string_view)> Terminal::sender_for_workers() const {
    if (!pty_) return [](std::string_view) {};
    return [shared = std::weak_ptr<Shared>(shared_)](std::string_view bytes) {
        if (auto s = shared.lock(); s && !s->stopping && !s->exited) s->queue(bytes);
    };
}

void Terminal::write(std::string_view bytes) {
    send(bytes);
    std::lock_guard lock(shared_->screen_mutex);
    if (!shared_->broken && shared_->screen.view_offset() != 0) shared_->screen.set_view_offset(0);
}

Modes Terminal::modes() const {
    auto screen = lock_screen();
    return screen ? screen->modes() : Modes{};
}

void Terminal::resize(uint16_t new_rows, uint16_t new_cols, uint16_t pixel_width, uint16_t pixel_height) {
    // The model, the pty and these numbers agree on one grid, within the largest.
    new_rows = grid_rows(new_rows);
    new_cols = grid_cols(new_cols);
    uint16_t rows_before = rows;
    rows = new_rows;
    cols = new_cols;
    {
        std::lock_guard lock(shared_->screen_mutex);
        if (!shared_->broken) {
            // What the program shows now, also what scrolled just off: its redraw shows it again.
            if (pty_) shared_->activity.resizing(shared_->screen.recent_text(rows_before), now_ms());
            shared_->screen.resize(new_rows, new_cols);
        }
    }
    if (pty_) pty_->resize(new_rows, new_cols, pixel_width, pixel_height);
}

ScreenLock Terminal::lock_screen() const {
    std::unique_lock lock(shared_->screen_mutex);
    Screen* screen = shared_->broken ? nullptr : &shared_->screen;
    return ScreenLock(std::move(lock), screen);
}

std::optional<std::string> Terminal::title() const {
    auto screen = lock_screen();
    return screen ? screen->title() : std::nullopt;
}

std::string Terminal::screen_text() const {
    auto screen = lock_screen();
    return screen ? screen->live_text() : std::string();
}

NumberedText Terminal::numbered_screen_text() const {
    NumberedText out;
    auto screen = lock_screen();
    if (!screen) return out;
    out.text = screen->live_text();
    out.alt = screen->modes().alt_screen;
    out.clears = screen->main_clears();
    out.redraws = screen->redraws();
    const uint64_t first = screen->live_first_number();
    for (uint16_t row : screen->live_line_rows()) out.numbers.push_back(first + row);
    return out;
}

void Terminal::mark_shown() {
    drawn_ = true;
    shared_->shown = true;
}

void Terminal::frame_done(bool window_shows) {
    shared_->shown = drawn_ && window_shows;
    drawn_ = false;
}

bool Terminal::shown() const { return shared_->shown.load(); }

void Terminal::watch_holders(std::string agent) {
    if (!pty_) return;
    {
        std::lock_guard lock(shared_->mark_mutex);
        shared_->mark.name = std::move(agent);
    }
    shared_->watch_holders = true;
}

void Terminal::agent_showed_at(uint64_t ms) {
    std::lock_guard lock(shared_->mark_mutex);
    shared_->mark.anchor_ms = ms;
}

bool Terminal::program_holds() const { return shared_->held.load(); }

bool Terminal::exited() const { return shared_->exited.load(); }

size_t Terminal::replies_waiting() const {
    std::lock_guard lock(shared_->write_mutex);
    return shared_->replies_waiting;
}
uint64_t Terminal::last_output_ms() const { return shared_->last_output_ms.load(); }

void Terminal::set_last_output_ms(uint64_t ms) {
    std::lock_guard lock(shared_->screen_mutex);
    shared_->activity.set_last_work_ms(ms);
    shared_->typing.set_own_work_ms(ms);
    shared_->held_work.told({ms, ms});
    shared_->tell({ms, ms});
}

uint64_t Terminal::last_own_work_ms() const { return shared_->last_own_work_ms.load(); }

uint64_t Terminal::screen_changes() const { return shared_->screen_changes.load(); }

uint64_t Terminal::take_first_change_ms() { return shared_->first_change_ms.exchange(0); }

std::optional<pid_t> Terminal::child_pid() const {
    if (!pty_) return std::nullopt;
    return pty_->pid();
}

std::optional<pid_t> Terminal::session() const {
    if (!pty_) return std::nullopt;
    const auto& child = pty_->child();
    // A session's number stays taken while any of its processes lives; a process that has it
    // as its own pid means the old session is empty and the number reused.
    if (child->reaped && (kill(child->pid, 0) == 0 || errno == EPERM)) return std::nullopt;
    return child->pid;
}

std::optional<std::string> Terminal::foreground() {
    uint64_t now = clock_();
    std::lock_guard lock(foreground_mutex_);
    uint64_t since = now >= foreground_checked_ms_ ? now - foreground_checked_ms_ : 0;
    if (foreground_checked_ms_ == 0 || since >= kForegroundRefreshMs) {
        foreground_checked_ms_ = now;
        foreground_name_.reset();
        if (pty_ && !exited())
            if (pid_t group = pty_->foreground_group(); group > 0) foreground_name_ = process_name(group);
    }
    return foreground_name_;
}

bool Terminal::command_in_foreground() const {
    if (!pty_ || exited() || launch_argv_.empty() || pty_->child()->reaped) return false;
    // Once the command ends, the shell replaces itself with a plain one and takes the foreground.
    pid_t shell = pty_->pid();
    pid_t group = pty_->foreground_group();
    if (group <= 0 || group == shell) return false;
    auto args = process_arguments(shell);
    return args.size() == launch_argv_.size() && args.back() == launch_argv_.back();
}

bool Terminal::command_ended() const {
    if (!pty_ || exited() || launch_argv_.empty() || pty_->child()->reaped) return false;
    auto args = process_arguments(pty_->pid());
    return !args.empty() && (args.size() != launch_argv_.size() || args.back() != launch_argv_.back());
}

bool Terminal::at_shell_prompt() {
    auto name = foreground();
    return name && is_shell_name(*name);
}

bool is_shell_name(std::string_view name) {
    if (name.starts_with('-')) name.remove_prefix(1);
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string lower = utf8_text::to_lower(name);
    if (lower.size() >= 4 && lower.ends_with(".exe")) lower.resize(lower.size() - 4);
    for (const char* shell : {"sh", "zsh", "ksh", "csh", "cmd", "bash", "fish", "dash", "tcsh", "pwsh", "powershell"})
        if (lower == shell) return true;
    return false;
}

}  // namespace term
