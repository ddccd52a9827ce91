#pragma once
// What wakes a thread waiting in poll(): an eventfd, else a pipe. With no descriptor left for
// either there is none, and the waiting thread must wake by itself every kNoneMs.
namespace answers {

class Wake {
public:
    Wake();
    ~Wake();
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    static constexpr int kNoneMs = 200;

    // What poll() waits on for POLLIN; -1 when there is none.
    int fd() const { return read_fd_; }
    // From any thread.
    void post();
    // Takes what was posted, on the waiting thread.
    void drain();

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

}  // namespace answers
