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

#include "term/screen.h"

namespace term {

class Pty;

struct CellSize {
  float width = 8;
  float height = 16;
};

struct GridCell {
  uint16_t row = 0;
  uint16_t col = 0;
  bool operator==(const GridCell&) const = default;
};

struct HeldButton {
  uint8_t code = 0;
  GridCell cell;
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
  static constexpr uint16_t kStartRows = 30;
  static constexpr uint16_t kStartCols = 100;

  // No process: a 30×100 screen with 5000 lines of scrollback.
  static std::unique_ptr<Terminal> blank();
  // A blank terminal that has already processed `bytes` as if a child had written them.
  static std::unique_ptr<Terminal> demo(std::string_view bytes);
  // Runs `command` (empty: just the shell) in the user's login shell in `cwd`. Always returns
  // a terminal; a failed start shows a red line in it and sets start_error().
  static std::unique_ptr<Terminal> spawn(const std::string& command, const std::string& cwd, Repaint repaint);

  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Queues bytes for the child (never blocks on it) and returns the view to the live screen.
  void write(std::string_view bytes);
  void resize(uint16_t rows, uint16_t cols, uint16_t pixel_width, uint16_t pixel_height);
  ScreenLock lock_screen() const;

  std::optional<std::string> title() const;
  // The visible live screen as text, one line per row (wrapped rows joined); empty when broken.
  std::string screen_text() const;
  // Name of the program in the terminal's foreground; looked up at most once a second.
  std::optional<std::string> foreground();
  // True when the foreground program is a plain shell (the agent has exited).
  bool at_shell_prompt();

  const std::string& cwd() const { return cwd_; }
  const std::optional<std::string>& start_error() const { return start_error_; }
  bool has_process() const { return pty_ != nullptr; }
  bool running() const { return pty_ && !exited(); }
  bool exited() const;
  uint64_t last_output_ms() const;
  // For terminals without a process (demo scenes, tests): when their "output" happened.
  void set_last_output_ms(uint64_t ms);
  std::optional<pid_t> child_pid() const;
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // State of the widget that shows this terminal (drawing, input, selection).
  CellSize cell_size;
  float wheel_rest = 0;
  std::optional<GridCell> selection_anchor, selection_end;
  std::optional<HeldButton> mouse_held;
  uint16_t rows = kStartRows;
  uint16_t cols = kStartCols;

 private:
  struct Shared;
  static void io_loop(std::shared_ptr<Shared> shared, int master, Repaint repaint);
  Terminal();
  void fail(const std::string& message);
  void start_io(Repaint repaint);

  std::string cwd_;
  std::optional<std::string> start_error_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Pty> pty_;
  std::thread io_;
  Clock clock_;
  std::mutex foreground_mutex_;
  std::optional<std::string> foreground_name_;
  uint64_t foreground_checked_ms_ = 0;
};

// Whether a process name is a plain shell ("-zsh", "/bin/bash" and "Bash.EXE" are).
bool is_shell_name(std::string_view name);

}  // namespace term
