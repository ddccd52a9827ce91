// The whole-project file index: built on a thread of its own, read by the finder under its lock.
#include <algorithm>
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

LowerPath lower_path(std::string_view path) {
    LowerPath lower;
    if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        lower.text = utf8_text::to_lower(path);
        return lower;
    }
    lower.text = utf8_text::to_lower(path, lower.from);
    // Each byte of a character's lower case stands for the byte at the same place in the
    // character, or its last byte when the lower case is longer.
    std::vector<std::uint32_t>& from = lower.from;
    for (std::size_t a = 0; a < from.size();) {
        std::size_t b = a;
        while (b < from.size() && from[b] == from[a]) ++b;
        const std::uint32_t start = from[a], end = b < from.size() ? from[b] : static_cast<std::uint32_t>(path.size());
        for (std::size_t k = a; k < b; ++k) from[k] = std::min<std::uint32_t>(start + (k - a), end - 1);
        a = b;
    }
    bool lined_up = lower.text.size() == path.size();
    for (std::size_t j = 0; lined_up && j < from.size(); ++j) lined_up = from[j] == j;
    if (lined_up) from.clear();
    return lower;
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
        LowerPath lower = lower_path(shown);
        index.lower_ += lower.text;
        index.lower_end_.push_back(index.lower_.size());
        index.byte_sets_.push_back(byte_set(lower.text));
        const std::size_t slash = lower.text.rfind('/');
        index.name_starts_.push_back(slash == std::string::npos ? 0 : static_cast<std::uint32_t>(slash + 1));
        if (!lower.from.empty()) index.shifted_.emplace(i, std::move(lower.from));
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
    return std::string_view(lower_).substr(begin, lower_end_[i] - begin);
}

void FileIndex::to_path_offsets(std::size_t i, std::vector<std::uint32_t>& offsets) const {
    if (auto it = shifted_.find(i); it != shifted_.end()) explorer::to_path_offsets(it->second, offsets);
}

void to_path_offsets(const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& offsets) {
    for (std::uint32_t& o : offsets)
        if (o < from.size()) o = from[o];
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
