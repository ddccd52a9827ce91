#include <algorithm>
#include <filesystem>
#include <fstream>

#include "scratch.h"
#include "targets.h"
#include "update/bundle.h"
#include "update/unpack.h"

namespace fuzz {

namespace {
namespace fs = std::filesystem;

bool inside(const fs::path& p, const fs::path& root) {
    auto [r, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

// An archive may unpack folders nobody may enter: opened up first, so the next input starts empty.
void wipe(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    std::error_code each;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(each) && !it->is_symlink(each))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, each);
    fs::remove_all(folder, ec);
}
}  // namespace

// A downloaded archive through the unpacker and the manifest reader. Whatever it holds, nothing
// may land beside the unpacking folder, and an archive taken whole leaves no link out of it.
void update_archive(std::string_view data) {
    static const fs::path work = scratch_folder("archive");  // the download's work folder
    std::error_code ec;
    const fs::path zip = work / "update.zip", into = work / "unpacking";
    std::ofstream(zip, std::ios::binary | std::ios::trunc).write(data.data(), std::streamsize(data.size()));
    auto error = update::unpack_zip(zip, into);

    for (const auto& entry : fs::directory_iterator(work, ec))
        if (entry.path() != zip && entry.path() != into) __builtin_trap();  // written beside it
    if (!error) {
        const fs::path root = fs::canonical(into, ec);
        std::error_code each;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_symlink(each)) continue;
            fs::path resolved = fs::weakly_canonical(it->path(), each);
            if (!each && !inside(resolved, root)) __builtin_trap();
        }
        std::string find_error;
        if (auto app = update::find_app(into, find_error)) (void)update::read_manifest(*app);
    }
    wipe(into);
    fs::remove(zip, ec);
}

}  // namespace fuzz
