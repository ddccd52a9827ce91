#include "platform/startup_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr int kUsualTopPad = 128 << 10;  // glibc's own

char* g_begin = nullptr;
char* g_end = nullptr;

}  // namespace

bool reserve_startup_heap(std::size_t reserve) {
    // Setting any of malloc's parameters stops its thresholds from sliding with use; these are
    // the largest values they would slide to, so big buffers that come and go every frame keep
    // coming from the heap instead of from fresh mappings.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, int(reserve));
    // An allocation larger than the heap's free top makes malloc grow it, by the pad too.
    auto* start = static_cast<char*>(sbrk(0));
    static void* volatile block;
    block = std::malloc(mallinfo2().keepcost + 4096);
    if (!block) return false;
    std::free(block);
    auto* end = static_cast<char*>(sbrk(0));
    // Not grown by the pad: malloc took a mapping of its own (the break could not move).
    if (start == reinterpret_cast<char*>(-1) || end < start + reserve / 2) return false;
    auto begin = (reinterpret_cast<std::uintptr_t>(end) - reserve + kHugePage - 1) & ~(kHugePage - 1);
    g_begin = reinterpret_cast<char*>(begin);
    g_end = end;
    return madvise(g_begin, std::size_t(g_end - g_begin), MADV_HUGEPAGE) == 0;
}

void settle_startup_heap() {
    mallopt(M_TOP_PAD, kUsualTopPad);
    // Later huge-page faults could wait for the kernel to compact memory; only the start needed them.
    if (g_begin) madvise(g_begin, std::size_t(g_end - g_begin), MADV_NOHUGEPAGE);
    g_begin = g_end = nullptr;
}

}  // namespace platform
