/*
 * Opens a library on the first call into it and finds one of its functions, under one mutex; a
 * failure prints which library or symbol is missing and exits with status 127.
 */
#include "platform/lazy_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

[[noreturn]] void missing(const char* what, const char* soname) {
    const char* why = dlerror();
    std::fprintf(stderr, "Quillmesh could not load %s from %s (%s). Reinstall Quillmesh's dependencies.\n", what,
                 soname, why ? why : "not found");
    _exit(127);
}

}  // namespace

extern "C" void* qm_lazy_resolve(platform::LazyLibrary* library, std::uint32_t index) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!library->handle) {
        library->handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) missing(library->soname, library->soname);
    }
    // The entries sit directly after the LazyLibrary header, so `library + 1` is the first of
    // them.
    platform::LazyEntry& entry = reinterpret_cast<platform::LazyEntry*>(library + 1)[index];
    void* function = dlsym(library->handle, entry.name);
    if (!function) missing(entry.name, library->soname);
    // A release store, so a stub that reads the target sees the found function.
    __atomic_store_n(&entry.target, function, __ATOMIC_RELEASE);
    return function;
}
