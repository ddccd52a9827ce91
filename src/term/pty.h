#pragma once
// A pseudo-terminal with a child process on its controlled side.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "process/exec_image.h"
#include "process/reaper.h"

namespace term {

class Pty {
public:
    // Opens a pair of the given size with our terminal modes and starts the program on it.
    // An error text when the pair cannot be opened or the program cannot be started.
    static std::variant<std::unique_ptr<Pty>, std::string> start(process::ExecImage& image, uint16_t rows,
                                                                 uint16_t cols);
    ~Pty();

    int master() const { return master_; }
    pid_t pid() const { return child_->pid; }
    const std::shared_ptr<process::ChildState>& child() const { return child_; }

    bool resize(uint16_t rows, uint16_t cols, uint16_t pixel_width, uint16_t pixel_height);
    // Process group in the terminal's foreground; none (<= 0) when unknown.
    pid_t foreground_group() const;
    // Hangs up: closes the controlling side, signals the child's session and foreground job,
    // and lets the reaper kill what is left after a short grace and reap the child.
    void hang_up();

private:
    Pty(int master, std::shared_ptr<process::ChildState> child) : master_(master), child_(std::move(child)) {}
    int master_ = -1;
    std::shared_ptr<process::ChildState> child_;
};

}  // namespace term
