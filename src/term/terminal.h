#pragma once
// One tab's terminal: a child on a pseudo-terminal, the screen model, and one
// I/O thread that feeds the child's output to the model and writes queued
// input to the child. Dropping it hangs up and stops the child.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gui/input.h"
#include "links/links.h"
#include "term/grid_cell.h"
#include "term/modes.h"
#include "term/screen.h"

namespace gui {
class Window;
struct Rect;
}  // namespace gui
namespace theme {
struct Theme;
}

namespace term {

class Pty;

struct CellSize {
    float width = 8;
    float height = 16;
};

// A grid's size in cells.
struct GridSize {
    uint16_t rows = 30;
    uint16_t cols = 100;
    bool operator==(const GridSize&) const = default;
};

// The live screen's text as Terminal::screen_text() gives it, with the number of each line's first
// row in the program's output (Screen::live_first_number).
struct NumberedText {
    std::string text;
    std::vector<uint64_t> numbers;  // one a line of `text`
    bool alt = false;               // the alternate screen, whose numbers count from its top
    uint64_t clears = 0;            // Screen::main_clears
    uint64_t redraws = 0;           // Screen::redraws
};

// Enter sent to the program: what its input line showed then, and where.
struct Turn {
    uint64_t serial = 0;  // grows over every turn of every terminal; 0: nothing sent yet
    uint64_t ms = 0;      // when
    uint64_t line = 0;    // the number of the cursor's row (NumberedText::numbers)
    bool alt = false;     // on the alternate screen
    uint64_t clears = 0;  // Screen::main_clears then: lines drawn below `line` since came after it
    uint64_t redraws = 0;  // Screen::redraws then: where lines stand now tells nothing once it moved
    std::string text;     // the cursor's row up to the cursor, without faint text, or the message submitted
    // The text typed since the Enter before (keys, pastes; a line break for Shift+Enter and in a
    // paste), or the message submitted.
    std::string typed;
};

struct HeldButton {
    uint8_t code = 0;
    GridCell cell;
};

// A link found under a cell, with its span on the row. `straight`: the cell showed its own text
// column (not moved by right-to-left ordering), so the span can be underlined where it is.
struct LinkHit {
    links::Link link;
    uint16_t start = 0, end = 0;
    bool straight = true;
};

// What the terminal widget tells its pane about this frame's pointer.
struct ViewResponse {
    bool hovered = false;
    bool clicked = false;            // a button went down on it (take the keyboard focus)
    bool secondary_clicked = false;  // open the context menu (menu_link holds its link)
    bool selected = false;           // a drag ended with text selected: it becomes the PRIMARY selection
    bool middle_clicked = false;     // paste the PRIMARY selection (the program did not ask for the mouse)
};

// The screen model with its lock held; empty when the model is broken (a failure while it was
// being fed), in which case callers give neutral answers.
class ScreenLock {
public:
    ScreenLock(std::unique_lock<std::mutex> lock, Screen* screen) : lock_(std::move(lock)), screen_(screen) {}
    explicit operator bool() const { return screen_ != nullptr; }
    Screen* operator->() const { return screen_; }
    Screen& operator*() const { return *screen_; }

private:
    std::unique_lock<std::mutex> lock_;
    Screen* screen_;
};

class Terminal {
public:
    using Repaint = std::function<void()>;
    using Clock = std::function<uint64_t()>;
    static constexpr uint16_t kStartRows = GridSize{}.rows;
    static constexpr uint16_t kStartCols = GridSize{}.cols;
    static constexpr size_t kMaxRepliesWaiting = 64 * 1024;

    // No process: a 30×100 screen with 5000 lines of scrollback.
    static std::unique_ptr<Terminal> blank();
    // A blank terminal that has already processed `bytes` as if a child had written them.
    static std::unique_ptr<Terminal> demo(std::string_view bytes);
    // Runs `command` (empty: just the shell) in the user's login shell in `cwd`. Always returns
    // a terminal; a failed start shows a red line in it and sets start_error(). `repaint` is
    // called from the reader thread after output while the terminal is shown, and at its end.
    // The program starts on a grid of `size`: its first lines fit the pane that will show them.
    static std::unique_ptr<Terminal> spawn(const std::string& command, const std::string& cwd, Repaint repaint,
                                           GridSize size = {});

    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Queues bytes for the child (never blocks on it) and returns the view to the live screen.
    void write(std::string_view bytes);
    // Every byte queued for the child is also shown to this observer (tests watch input this way).
    void set_input_observer(std::function<void(std::string_view)> observer) { observer_ = std::move(observer); }

    // --- Input (input.cpp). Nothing here blocks the caller.
    // This frame's keys, text and paste events while the terminal has the keyboard; consumes what
    // it uses. Super+C / Ctrl+Shift+C copy the selection, Super+V / Ctrl+Shift+V paste. True when
    // anything was written.
    bool handle_input(gui::FrameInput& input, gui::Window& window);
    // Pasted text as the program expects it (bracketed when it asked), made safe first.
    void paste(std::string_view text);
    // Text placed into the program's input as one bracketed paste, without Enter.
    void stage(std::string_view text);
    // Types a message and presses Enter a moment after the text has reached the program.
    void submit(std::string_view text);
    // Types a message as submit() does, without Enter.
    void type_message(std::string_view text);
    // The clipboard's text, or Ctrl-V once a worker found an image on it.
    void paste_from_clipboard(gui::Window& window);
    // Asks the window for the PRIMARY selection; its text is pasted in the first frame that shows
    // the terminal after it came. `wake` is called from the worker that has it.
    void paste_primary(gui::Window& window, std::function<void()> wake);
    // One mouse report, straight to the child (the view stays where it is).
    void mouse_report(MouseEncoding encoding, uint8_t code, const gui::Modifiers& mods, GridCell cell, bool pressed);

    // --- The widget (view.cpp). Call inside an ImGui window; `rect` is the pane's text rectangle.
    // The size of one cell at `font_size` in the current font (inside a frame: it measures).
    static CellSize cell_for(float font_size);
    // The same from the width of "M" at that size, measured elsewhere.
    static CellSize cell_of(float m_width, float font_size);
    // The grid a widget of `rect` holds with cells of `cell`.
    static GridSize grid_for(const gui::Rect& rect, CellSize cell);
    // Fits the grid to the rectangle (resizing the model and the pty), handles the pointer (links
    // with Super, selection, mouse reports, the wheel) and paints the screen. `background_painted`:
    // the caller has filled the rectangle with the terminal background already.
    ViewResponse show_with_id(gui::FrameInput& input, const gui::Rect& rect, const theme::Theme& theme,
                              bool right_to_left, bool focused, const std::string& id, float font_size,
                              bool background_painted = false);

    // --- Queries on the cells as shown (pointer_queries.cpp); neutral answers when broken.
    std::optional<std::string> selected_text() const;
    std::u32string row_chars(uint16_t row) const;
    // The text column behind a clicked cell of a right-to-left row; the row never changes.
    GridCell logical_cell(GridCell cell, bool right_to_left) const;
    std::optional<LinkHit> link_at(GridCell cell, bool right_to_left) const;
    Modes modes() const;
    // The model and the pty to a new grid, kept between one cell and the largest (grid_limits.h).
    void resize(uint16_t rows, uint16_t cols, uint16_t pixel_width, uint16_t pixel_height);
    ScreenLock lock_screen() const;

    std::optional<std::string> title() const;
    // The visible live screen as text, one line per row (wrapped rows joined); empty when broken.
    std::string screen_text() const;
    NumberedText numbered_screen_text() const;
    // The last Enter sent to the program, by keys, submit() or write(); not one typed while a
    // program it opened holds the terminal, or is about to count as holding it.
    // An Enter the program took as a line break in its input (the input still holds the text
    // after it) makes none, once judge_line_breaks() was called.
    const Turn& last_turn() const;
    // The program is an agent, which takes some Enters as line breaks in its input: from now on an
    // Enter after typed text is judged by what the agent draws. Never called (a shell, whose screen
    // may keep a status row under its prompt): every Enter is a turn.
    void judge_line_breaks() { judge_line_breaks_ = true; }
    // From now on looks, whenever the answer can change what is told, whether a program the agent
    // opened holds the terminal (an editor it started for the user to write in): what is typed then
    // is that program's, and what is shown no work of the agent's. `agent`: the name the agent's
    // process goes by (process::AgentMark). Never called (a shell): nothing holds it.
    void watch_holders(std::string agent);
    // The agent showed something only it draws (its usage limit) at `ms` (ms since the epoch): for
    // an agent whose process goes by another name, what reads the terminal and started after it is a
    // program it opened.
    void agent_showed_at(uint64_t ms);
    // A program the agent opened has held the terminal for a moment, and still does.
    bool program_holds() const;
    // Tells this terminal from every other of the run (numbers of lines belong to one terminal).
    uint64_t serial() const { return serial_; }
    // Name of the program in the terminal's foreground; looked up at most once a second.
    std::optional<std::string> foreground();
    // True when the foreground program is a plain shell (the agent has exited).
    bool at_shell_prompt();
    // True while the command the terminal was started with (not the shell that takes over once it
    // ends) holds the foreground: what is typed now reaches it. Looked up afresh on every call.
    bool command_in_foreground() const;
    // True once that command has ended and a plain shell has taken over the terminal, which
    // still runs. Looked up afresh on every call.
    bool command_ended() const;

    // Whether the window shows this terminal, so that its output is worth a frame: marked by
    // whatever draws its screen in a frame, settled once the frame is done.
    void mark_shown();
    void frame_done(bool window_shows);
    bool shown() const;

    const std::string& cwd() const { return cwd_; }
    const std::optional<std::string>& start_error() const { return start_error_; }
    bool has_process() const { return pty_ != nullptr; }
    bool running() const { return pty_ && !exited(); }
    bool exited() const;
    // Bytes of answers to the program's queries that wait for it to read them (capped).
    size_t replies_waiting() const;
    // When output last changed the screen in a way that is work (see Activity), less what a
    // program the agent opened showed (HeldWork); 0: not yet.
    uint64_t last_output_ms() const;
    // The same, less output that only kept that work going while the user typed (its echo).
    uint64_t last_own_work_ms() const;
    // For terminals without a process (demo scenes, tests): when their "output" happened.
    void set_last_output_ms(uint64_t ms);
    // Counts the times output changed the screen's text: its readers look again when it moved.
    uint64_t screen_changes() const;
    // When output first changed the screen's text since the last call (0: not since): a reader
    // that looks late knows when what it reads began to be drawn.
    uint64_t take_first_change_ms();
    std::optional<pid_t> child_pid() const;
    // The session the shell leads, while processes of it can still be there; none once the shell
    // is reaped and its number has gone to another process.
    std::optional<pid_t> session() const;
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    // State of the widget that shows this terminal (drawing, input, selection).
    CellSize cell_size;
    float wheel_rest = 0;
    std::optional<GridCell> selection_anchor, selection_end;
    std::optional<HeldButton> mouse_held;
    std::optional<GridCell> motion_cell;  // last cell reported for motion without a button
    bool selecting = false;               // the primary button went down on the text: a drag selects
    std::optional<LinkHit> link_to_open;  // pressed with Super; the pane takes it and opens it
    std::optional<LinkHit> menu_link;     // under the last secondary click, for the context menu
    uint16_t rows = kStartRows;
    uint16_t cols = kStartCols;

private:
    struct Shared;
    static void io_loop(std::shared_ptr<Shared> shared, int master, pid_t shell, Repaint repaint);
    Terminal();
    void fail(const std::string& message);
    void start_io(Repaint repaint);
    // Queues bytes; `pause_ms`: sent that long after everything queued before them was written.
    // Enter is a turn; `sent_text` is what it sends when the screen may not show it yet.
    void send(std::string_view bytes, uint32_t pause_ms = 0, std::optional<std::string_view> sent_text = {});
    // Keeps what is typed between Enters; an Enter makes the last turn.
    void note_typing(std::string_view bytes, std::optional<std::string_view> sent_text);
    // The last turn, once its Enter was found a line break, gives way to the one before it and
    // its text goes back into what is being typed. Asked on every look at the turn.
    void take_line_break() const;
    // Queues bytes from any thread, also after the terminal is gone (then they are dropped).
    std::function<void(std::string_view)> sender_for_workers() const;
    // Pastes what workers handed over since the last frame.
    void paste_arrivals();

    std::string cwd_;
    std::vector<std::string> launch_argv_;  // the shell running the command; empty for a plain shell
    std::optional<std::string> start_error_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Pty> pty_;
    std::thread io_;
    std::function<void(std::string_view)> observer_;
    Clock clock_;
    std::mutex foreground_mutex_;
    std::optional<std::string> foreground_name_;
    struct Arrivals;  // text a worker handed over for the next frame
    std::shared_ptr<Arrivals> arrivals_;
    uint64_t foreground_checked_ms_ = 0;
    bool drawn_ = false;  // marked shown in the frame being drawn
    bool judge_line_breaks_ = false;
    uint64_t serial_;
    // Mended when a look finds the last Enter was a line break (take_line_break).
    mutable Turn turn_, turn_before_;
    static constexpr size_t kTypedKept = 1024;
    mutable std::string typed_since_enter_, typed_before_enter_;
};

// Whether a process name is a plain shell ("-zsh", "/bin/bash" and "Bash.EXE" are).
bool is_shell_name(std::string_view name);

}  // namespace term
