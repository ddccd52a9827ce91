#pragma once
// One folder of an agent's conversation files as last looked at: listed whole once, then only
// the names that changed are looked at again. Only regular files named "*.jsonl" are kept: what
// the agent writes. A link (to a FIFO, a device, a file of gigabytes elsewhere, or another
// conversation under a second name), a FIFO or a folder is none of its conversations and costs
// no look beyond its name.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "codex/codex.h"

namespace answers {

class Listing {
public:
    struct Entry {
        std::uint64_t mtime_ms = 0;
        // What tells a change: a file's time moves in steps of a few ms, while it grows at once.
        std::uint64_t mtime_ns = 0;
        std::uint64_t size = 0;
        dev_t dev = 0;
        ino_t inode = 0;
        // Codex: what its first line says, once it was there whole (it does not change).
        std::optional<codex::SessionMeta> meta;
        bool meta_tried = false;  // since the file last changed
        std::uint64_t listed = 0;  // the whole listing that saw it last
    };

    explicit Listing(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    // Lists the folder whole; the names added, written, replaced or gone since the last look.
    std::set<std::string> list_all(const std::atomic<bool>* stop);
    // Looks at these names again; those that changed.
    std::set<std::string> look(const std::set<std::string>& names);

    const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }
    const Entry* find(const std::string& name) const;
    // A Codex session file's first line, read once it is there whole; none before.
    const codex::SessionMeta* meta(const std::string& name);

private:
    // Takes what is at `name` now; true when it changed.
    bool take(std::string_view name, const std::optional<Entry>& now);

    std::filesystem::path folder_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::uint64_t listings_ = 0;
};

}  // namespace answers
