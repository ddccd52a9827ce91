#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/startup_heap.h"

namespace {

std::string thp_mode() {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(f, line);
    return line;
}

long anon_huge_kb() {
    std::ifstream f("/proc/self/smaps_rollup");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("AnonHugePages:", 0) == 0) return std::strtol(line.c_str() + 14, nullptr, 10);
    return -1;
}

}  // namespace

// In a child of its own, as at the start of the program: the reserve must really grow the heap
// (an allocation the compiler may drop or a wrong size check gave nothing) and the start-up's
// small allocations must land in huge pages.
TEST(StartupHeap, SmallAllocationsAfterTheReserveLandInHugePages) {
    const bool thp = thp_mode().find("[never]") == std::string::npos && anon_huge_kb() >= 0;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!platform::reserve_startup_heap()) _exit(1);
        // What a shader compiler does: many small pieces, all written.
        for (int i = 0; i < 100000; ++i) {
            auto* p = static_cast<char*>(std::malloc(200));
            std::memset(p, 1, 200);
        }
        if (thp && anon_huge_kb() < 4096) _exit(2);
        platform::settle_startup_heap();
        // Still an ordinary heap afterwards.
        void* volatile big = std::malloc(std::size_t(40) << 20);
        _exit(big ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the heap did not grow, 2: no huge pages, 3: no memory after";
}
