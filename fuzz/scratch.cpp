#include "scratch.h"

#include <stdlib.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

fs::path scratch_folder(std::string_view name) {
    // Never destroyed: the exit handler runs after the static objects of the process are gone.
    static auto* folders = new std::vector<fs::path>;
    static std::mutex mutex;
    std::string tmpl = (fs::temp_directory_path() / ("quillmesh-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) std::abort();
    std::lock_guard lock(mutex);
    if (folders->empty())
        std::atexit([] {
            std::error_code ec;
            for (const fs::path& f : *folders) fs::remove_all(f, ec);
        });
    folders->push_back(tmpl);
    return tmpl;
}

}  // namespace fuzz
