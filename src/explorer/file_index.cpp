// The whole-project file index: built on a thread of its own, read by the finder under its lock.
#include <atomic>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>

#include "explorer/explorer.h"
#include "explorer/list_files.h"
#include "gui/repaint.h"
#include "utf8_text/utf8_text.h"

namespace explorer {

namespace {

constexpr auto kStaleAfter = std::chrono::seconds(20);

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.starts_with('/')) parts.push_back("/");
    for (std::size_t pos = 0; pos <= path.size();) {
        std::size_t end = std::min(path.find('/', pos), path.size());
        std::string_view part = path.substr(pos, end - pos);
        // "." only counts at the start of a relative path.
        if (!part.empty() && (part != "." || (parts.empty() && pos == 0))) parts.push_back(part);
        pos = end + 1;
    }
    return parts;
}

}  // namespace

bool same_folder(const std::string& a, const std::string& b) { return components(a) == components(b); }

std::uint64_t byte_set(std::string_view text) {
    std::uint64_t set = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned bit = c >= 'a' && c <= 'z' ? c - 'a' : c >= '0' && c <= '9' ? 26 + (c - '0') : 36 + c % 27;
        set |= std::uint64_t{1} << bit;
    }
    return set;
}

FileIndex FileIndex::make(std::string root, std::vector<std::string> paths, app::Instant built) {
    static std::atomic<std::uint64_t> made{0};
    FileIndex index;
    index.root = std::move(root);
    index.built = built;
    index.serial = ++made;
    index.files.reserve(paths.size());
    index.lower_end_.reserve(paths.size());
    index.byte_sets_.reserve(paths.size());
    index.name_starts_.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string shown = utf8_text::to_valid(paths[i]);
        if (shown != paths[i]) index.exact_.emplace(i, std::move(paths[i]));
        std::string lower = utf8_text::to_lower(shown);
        const bool fits = lower.size() == shown.size();
        if (fits) index.lower_ += lower;
        index.lower_end_.push_back(index.lower_.size());
        index.byte_sets_.push_back(fits ? byte_set(lower) : 0);
        const std::size_t slash = shown.rfind('/');
        index.name_starts_.push_back(slash == std::string::npos ? 0 : static_cast<std::uint32_t>(slash + 1));
        index.files.push_back(std::move(shown));
    }
    return index;
}

const std::string& FileIndex::exact(std::size_t i) const {
    auto it = exact_.find(i);
    return it != exact_.end() ? it->second : files[i];
}

std::optional<std::string_view> FileIndex::lower(std::size_t i) const {
    if (i >= files.size() || i >= lower_end_.size()) return std::nullopt;
    const std::size_t begin = i == 0 ? 0 : lower_end_[i - 1];
    // A lower case of another length left no bytes; otherwise only the empty path has none.
    if (lower_end_[i] == begin && !files[i].empty()) return std::nullopt;
    return std::string_view(lower_).substr(begin, lower_end_[i] - begin);
}

void Explorer::ensure_index(const std::string& root, std::shared_ptr<gui::Repaint> repaint) {
    bool due;
    {
        std::lock_guard lock(index->mutex);
        const auto& current = index->value;
        due = !current || !same_folder(current->root, root) || clock->now() - current->built > kStaleAfter;
    }
    if (!due) return;
    {
        std::lock_guard lock(indexing->mutex);
        if (indexing->value) return;
        indexing->value = true;
    }
    // The thread may outlive this panel (a project closed while it lists): it reads nothing the
    // panel owns, only what it shares, so its age counts from the start of the listing.
    const app::Instant started = clock->now();
    auto build = [index = index, indexing = indexing, root, repaint = std::move(repaint), started] {
        std::vector<std::string> paths = list_files(root);
        FileIndex fresh = FileIndex::make(root, std::move(paths), started);
        std::optional<FileIndex> old(std::move(fresh));
        {
            std::lock_guard lock(index->mutex);
            std::swap(index->value, old);
        }
        old.reset();  // the old list is freed outside the lock the UI thread waits on
        {
            std::lock_guard lock(indexing->mutex);
            indexing->value = false;
        }
        if (repaint) repaint->request();
    };
    try {
        std::thread(std::move(build)).detach();
    } catch (const std::system_error&) {
        // No thread now: the next frame tries again.
        std::lock_guard lock(indexing->mutex);
        indexing->value = false;
    }
}

void Explorer::read_again() {
    folders->read_again();
    std::lock_guard lock(index->mutex);
    if (index->value) index->value->built = clock->now() - std::chrono::seconds(3600);
}

}  // namespace explorer
