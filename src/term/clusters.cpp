/*
 * Interns clusters. add looks a cluster up first, so equal ones share a number. It reuses numbers
 * freed by keep_only before growing, and refuses once 65,536 numbers are in use.
 */
#include "term/clusters.h"

namespace term {

std::optional<uint32_t> Clusters::add(std::u32string_view cluster) {
    // Only the base and five marks are kept, so clusters that differ only past them share a
    // number.
    std::u32string key(cluster.substr(0, 1 + kMaxMarks));
    if (auto found = index_.find(key); found != index_.end()) return found->second;
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else if (entries_.size() < kCapacity) {
        id = uint32_t(entries_.size());
        entries_.emplace_back();
    } else {
        return std::nullopt;
    }
    entries_[id] = key;
    index_.emplace(std::move(key), id);
    return id;
}

std::u32string_view Clusters::get(uint32_t id) const {
    return id < entries_.size() ? std::u32string_view(entries_[id]) : std::u32string_view();
}

void Clusters::keep_only(const std::vector<bool>& live) {
    for (uint32_t id = 0; id < entries_.size(); ++id) {
        // Numbers past the end of live are freed too. Entries that are already empty are skipped,
        // so no number enters free_ twice.
        if ((id < live.size() && live[id]) || entries_[id].empty()) continue;
        index_.erase(entries_[id]);
        entries_[id].clear();
        free_.push_back(id);
    }
}

size_t Clusters::memory_bytes() const {
    // Clusters fit in each string's own buffer; the index holds a copy and a node each.
    return entries_.capacity() * sizeof(std::u32string) + index_.size() * (sizeof(std::u32string) + 32) +
           index_.bucket_count() * sizeof(void*) + free_.capacity() * sizeof(uint32_t);
}

}  // namespace term
