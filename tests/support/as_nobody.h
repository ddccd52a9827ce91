#pragma once
// Runs a check as the user "nobody" (tests run as root, and root may write anywhere), in a
// forked child that reports back through shared memory. `Seen` is a plain record the check
// fills in. False when the child could not be started or did not finish.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>

namespace testing_support {

template <class Seen, class Check>
bool as_nobody(Seen& seen, const Check& check) {
    void* memory = mmap(nullptr, sizeof(Seen), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    auto* shared = new (memory) Seen();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        check(*shared);
        _exit(0);
    }
    int status = 0;
    const bool done = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done) seen = *shared;
    munmap(memory, sizeof(Seen));
    return done;
}

}  // namespace testing_support
