#pragma once
// Characters with combining marks. Few cells have them, so cells stay small: a cell that has
// marks (kMarks) holds a number in this table, where the base character and its marks are kept.
// Equal clusters share one number; numbers no cell holds any more are reused after a sweep.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace term {

class Clusters {
public:
    // libvterm's own screen keeps six code points a cell: the base and five marks.
    static constexpr size_t kMaxMarks = 5;
    static constexpr uint32_t kCapacity = 1 << 16;

    // The number of a base character followed by its marks (the marks past kMaxMarks are
    // dropped); none while the table is full.
    std::optional<uint32_t> add(std::u32string_view cluster);
    // The base followed by the marks; empty for a number not in use.
    std::u32string_view get(uint32_t id) const;
    size_t size() const { return index_.size(); }
    // Frees every number for which `live` is false.
    void keep_only(const std::vector<bool>& live);
    size_t memory_bytes() const;

private:
    std::vector<std::u32string> entries_;
    std::unordered_map<std::u32string, uint32_t> index_;
    std::vector<uint32_t> free_;
};

}  // namespace term
