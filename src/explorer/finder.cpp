/*
 * Scores file paths against the finder's lower-cased query words and ranks an index with them. A
 * word matches only when its bytes appear in order in the lower-cased path. The tiers tried, in
 * order, are a contiguous run in the file name, a scattered match inside the name, a run anywhere,
 * and a scattered match anywhere. rank_files filters by byte set and order, keeps the best hits in
 * a bounded heap, and computes highlight offsets only for those. Explorer::search caches results
 * per query and index serial, reusing earlier candidates when the query only narrows.
 */
#include "explorer/finder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "utf8_text/utf8_text.h"

namespace explorer {

namespace {

bool is_separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '/' || c == '_'; }

// Example: "a/b/c.txt" gives 4, and a path without "/" gives 0.
std::size_t name_start(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The word's bytes in order, each at its first place after the previous one, from `from`.
std::optional<std::int64_t> scattered(std::string_view word, std::string_view path, std::size_t from, std::size_t name,
                                      std::vector<std::uint32_t>* offsets) {
    // Offsets pushed by this call are cut back on failure, leaving those of earlier words intact.
    const std::size_t undo = offsets ? offsets->size() : 0;
    std::int64_t total = 0;
    std::size_t pos = from, prev = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // memchr takes the first occurrence each time, so the placement is greedy and leftmost,
        // not the best-scoring one.
        const void* found = pos < path.size() ? std::memchr(path.data() + pos, word[i], path.size() - pos) : nullptr;
        if (!found) {
            if (offsets) offsets->resize(undo);
            return std::nullopt;
        }
        std::size_t m = static_cast<const char*>(found) - path.data();
        if (i == 0)
            total += 2;
        else if (m == prev + 1)
            total += 8;
        else
            total += 2 - static_cast<std::int64_t>(std::min<std::size_t>(2 * (m - prev - 1), 20));
        // Adds 8 for a byte at a word start (the path's start or after a separator) and 4 for a
        // byte inside the file name.
        if (m == 0 || is_separator(path[m - 1])) total += 8;
        if (m >= name) total += 4;
        if (offsets) offsets->push_back(static_cast<std::uint32_t>(m));
        prev = m;
        pos = m + 1;
    }
    // Needs an average of 5 per byte. Example: "ab" in "x_ab" scores 2+8+4 = 14 plus 8+4 = 12, 26
    // in all, and is kept. In "axxxxxxxxxxb" it scores 14 plus -18+4 = -14, 0 in all, and is
    // rejected.
    if (total < 5 * static_cast<std::int64_t>(word.size())) {
        if (offsets) offsets->resize(undo);
        return std::nullopt;
    }
    return total;
}

// Every way a word can match needs its bytes in order somewhere in the path: one scan that
// rejects most paths before the four ways are tried.
bool in_order(std::string_view word, std::string_view path) {
    // The same greedy scan as scattered(), without scoring, as a cheap rejection.
    std::size_t pos = 0;
    for (char c : word) {
        const void* found = pos < path.size() ? std::memchr(path.data() + pos, c, path.size() - pos) : nullptr;
        if (!found) return false;
        pos = static_cast<std::size_t>(static_cast<const char*>(found) - path.data()) + 1;
    }
    return true;
}

void append_range(std::vector<std::uint32_t>* offsets, std::size_t from, std::size_t count) {
    if (!offsets) return;
    for (std::size_t i = 0; i < count; ++i) offsets->push_back(static_cast<std::uint32_t>(from + i));
}

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The name start's score (260, 230 after a separator, 200 inside) plus 4 per byte matched.
std::int32_t in_name(std::string_view path, std::size_t name, std::size_t at, std::size_t w) {
    // at is greater than name here, so at - 1 is valid. Example: in "src/foo.cpp" (name 4), "foo"
    // at 4 scores 260+12 = 272, and "cpp" at 8 after '.' scores 230+12 = 242.
    const int base = at == name ? 260 : is_separator(path[at - 1]) ? 230 : 200;
    return clamp32(base + 4 * static_cast<std::int64_t>(w));
}

// A one-byte word, as typing starts: its first place in the file name, else in the folders
// (where scattering one byte finds nothing more).
std::optional<std::int32_t> score_byte(char c, std::string_view path, std::size_t name,
                                       std::vector<std::uint32_t>* offsets) {
    // The caller clamps name to the path's size, so both searches stay in range.
    const void* found = std::memchr(path.data() + name, c, path.size() - name);
    if (!found) found = std::memchr(path.data(), c, name);
    if (!found) return std::nullopt;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - path.data());
    append_range(offsets, at, 1);
    // Outside the name a byte scores 83, which matches the contiguous-anywhere formula 3w + 80 at
    // w = 1.
    return at >= name ? in_name(path, name, at, 1) : clamp32(3 + 80);
}

// score_word() for a word whose bytes the path holds in order.
std::optional<std::int32_t> score_word_in_order(std::string_view word, std::string_view path, std::size_t name,
                                                std::vector<std::uint32_t>* offsets) {
    const std::size_t w = word.size();
    name = std::min(name, path.size());
    // With one byte a scattered match finds nothing a plain search would not, so a shorter path
    // serves.
    if (w == 1) return score_byte(word[0], path, name, offsets);
    std::string_view file_name = path.substr(name);
    if (std::size_t p = file_name.find(word); p != std::string_view::npos) {
        append_range(offsets, name + p, w);
        return in_name(path, name, name + p, w);
    }
    // A scattered match inside the name gets 40 more than one that spans folders.
    if (auto total = scattered(word, path, name, name, offsets)) return clamp32(*total + 40);
    if (std::size_t p = path.find(word); p != std::string_view::npos) {
        append_range(offsets, p, w);
        return clamp32(3 * static_cast<std::int64_t>(w) + 80);
    }
    if (auto total = scattered(word, path, 0, name, offsets)) return clamp32(*total);
    return std::nullopt;
}

// Every word against a lower-cased path that holds each word's bytes in order; the sum of the
// word scores less the path's length (in its own bytes) over 12, or none.
std::optional<std::int64_t> score_words(const std::vector<std::string>& words, std::string_view lower,
                                        std::size_t name, std::size_t length, std::vector<std::uint32_t>* offsets) {
    std::int64_t sum = 0;
    for (const std::string& word : words) {
        auto score = score_word_in_order(word, lower, name, offsets);
        if (!score) return std::nullopt;
        sum += *score;
    }
    // A mild bonus for short paths: a 60-byte path loses 5. length is the caller's path in its own
    // bytes, not the lower-cased text.
    return sum - static_cast<std::int64_t>(length / 12);
}

}  // namespace

std::vector<std::string> query_words(std::string_view query) {
    std::vector<std::string> words;
    for (std::string_view word : utf8_text::split_white_space(query)) words.push_back(utf8_text::to_lower(word));
    return words;
}

std::optional<std::int32_t> score_word(std::string_view word, std::string_view path, std::size_t name,
                                       std::vector<std::uint32_t>* offsets) {
    // in_order is a cheap rejection before the four tiers are tried.
    if (!in_order(word, path)) return std::nullopt;
    return score_word_in_order(word, path, name, offsets);
}

std::optional<Hit> score_path(const std::vector<std::string>& words, std::string_view path) {
    const LowerPath lower = lower_path(path);
    Hit hit;
    // Offsets come back as positions in the lower-cased text. lower.from maps them to path bytes
    // and is empty, and so changes nothing, when the two line up.
    auto score = score_words(words, lower.text, name_start(lower.text), path.size(), &hit.offsets);
    if (!score) return std::nullopt;
    to_path_offsets(lower.from, hit.offsets);
    hit.score = clamp32(*score);
    hit.path = std::string(path);
    hit.exact = hit.path;
    return hit;
}

// True when every earlier word has its bytes in order inside some new word. Any path holding the
// new words then holds the old ones too, so the earlier candidates are a superset. An empty
// earlier query ranked nothing and left no candidates to reuse.
bool narrows(const std::vector<std::string>& before, const std::vector<std::string>& now) {
    if (before.empty()) return false;
    return std::all_of(before.begin(), before.end(), [&](const std::string& old) {
        return std::any_of(now.begin(), now.end(), [&](const std::string& word) { return in_order(old, word); });
    });
}

Ranking rank_files(const std::vector<std::string>& words, const FileIndex& index,
                   const std::vector<std::uint32_t>* among, std::size_t limit) {
    struct Candidate {
        std::int32_t score;
        std::uint32_t length;
        std::size_t file;
    };
    // A total order equal to a stable sort by (score, length) over the index order.
    auto better = [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.length != b.length) return a.length < b.length;
        return a.file < b.file;
    };
    // The union of the words' byte sets: a path whose set lacks any of these bits cannot hold all
    // the words.
    std::uint64_t needed = 0;
    for (const std::string& word : words) needed |= byte_set(word);

    Ranking ranking;
    // candidates keeps every path that passes the byte-set and order filters, even one score_words
    // rejects later. A narrowed search rescans exactly these.
    ranking.candidates.reserve(among ? among->size() : index.files.size());
    // The best `limit` so far as a heap whose top is the worst of them.
    std::vector<Candidate> best;
    best.reserve(limit + 1);
    auto consider = [&](std::size_t i) {
        if ((index.byte_set_of(i) & needed) != needed) return;
        auto lower = index.lower(i);
        if (!lower) return;
        for (const std::string& word : words)
            if (!in_order(word, *lower)) return;
        ranking.candidates.push_back(static_cast<std::uint32_t>(i));
        // With limit 0 only the candidates are collected.
        if (limit == 0) return;
        const std::size_t length = index.files[i].size();
        auto score = score_words(words, *lower, index.name_start(i), length, nullptr);
        if (!score) return;
        const Candidate c{clamp32(*score), static_cast<std::uint32_t>(length), i};
        if (best.size() == limit) {
            // With better as the heap's comparison, the front is the worst kept hit, so a new one
            // enters only by beating it.
            if (!better(c, best.front())) return;
            std::pop_heap(best.begin(), best.end(), better);
            best.pop_back();
        }
        best.push_back(c);
        std::push_heap(best.begin(), best.end(), better);
    };
    if (among) {
        for (std::uint32_t i : *among) consider(i);
    } else {
        for (std::size_t i = 0; i < index.files.size(); ++i) consider(i);
    }
    // sort_heap with better leaves the best hit first.
    std::sort_heap(best.begin(), best.end(), better);

    ranking.hits.reserve(best.size());
    for (const Candidate& c : best) {
        Hit hit;
        hit.score = c.score;
        hit.path = index.files[c.file];
        hit.exact = index.exact(c.file);
        // Offsets are computed only for the kept hits, since the ranking pass passed nullptr. This
        // call repeats the same inputs that already matched, so its result is not needed.
        score_words(words, *index.lower(c.file), index.name_start(c.file), c.length, &hit.offsets);
        index.to_path_offsets(c.file, hit.offsets);
        ranking.hits.push_back(std::move(hit));
    }
    return ranking;
}

std::vector<Hit> rank(const std::vector<std::string>& words, const FileIndex& index, std::size_t limit) {
    return rank_files(words, index, nullptr, limit).hits;
}

const Search& Explorer::search(const std::string& root) {
    if (!finder_) finder_ = std::make_shared<FinderCache>();
    FinderCache& cache = *finder_;
    std::vector<std::string> words = query_words(query);
    // The index lock is held while ranking. The returned reference points into the cache, not the
    // index.
    std::lock_guard lock(index->mutex);
    if (!index->value || !same_folder(index->value->root, root)) {
        cache = FinderCache{};
        // With no index for this root the cache is emptied and the search reports it is still
        // reading.
        cache.found.reading = true;
        return cache.found;
    }
    const FileIndex& files = *index->value;
    const bool same_files = cache.valid && cache.serial == files.serial && cache.root == root;
    if (same_files && cache.words == words) return cache.found;
    Ranking ranking;
    if (!words.empty())
        ranking = rank_files(words, files, same_files && narrows(cache.words, words) ? &cache.candidates : nullptr);
    cache.valid = true;
    cache.words = std::move(words);
    cache.root = root;
    cache.serial = files.serial;
    cache.candidates = std::move(ranking.candidates);
    cache.found = Search{false, std::move(ranking.hits)};
    // Every row starts unchecked, so drop_missing looks at each one on disk at most once per
    // ranking.
    cache.seen.assign(cache.found.hits.size(), false);
    return cache.found;
}

namespace {

// Takes row i out of the results; the selection stays on its row.
void drop_row(FinderCache& cache, std::size_t i, std::size_t& selected) {
    cache.found.hits.erase(cache.found.hits.begin() + static_cast<std::ptrdiff_t>(i));
    cache.seen.erase(cache.seen.begin() + static_cast<std::ptrdiff_t>(i));
    // If selected == i, the next row moves into the selected place.
    if (selected > i) --selected;
}

}  // namespace

void Explorer::drop_missing(std::size_t from, std::size_t to) {
    if (!finder_) return;
    FinderCache& cache = *finder_;
    // The bound is re-read each pass because drops shrink the list. i stays put after a drop
    // because the next row has moved into it.
    for (std::size_t i = from; i < std::min(to, cache.found.hits.size());) {
        if (!cache.seen[i] && !on_disk(full_path(cache.root, cache.found.hits[i]))) {
            drop_row(cache, i, selected);
            continue;
        }
        cache.seen[i] = true;
        ++i;
    }
}

void Explorer::forget(const std::string& path) {
    if (!finder_) return;
    for (std::size_t i = 0; i < finder_->found.hits.size(); ++i) {
        // Only the first row that opens path is removed.
        if (full_path(finder_->root, finder_->found.hits[i]) != path) continue;
        drop_row(*finder_, i, selected);
        return;
    }
}

std::size_t move_selection(std::size_t selected, int move, std::size_t count) {
    if (count == 0) return 0;
    const auto last = static_cast<std::int64_t>(count) - 1;
    // Example: selected 3 with count 10 gives 0 for move -5 and 9 for move +20.
    std::int64_t moved = std::clamp<std::int64_t>(static_cast<std::int64_t>(selected) + move, 0, last);
    return static_cast<std::size_t>(std::min(moved, last));
}

bool escape_query(std::string& query) {
    // The first Escape clears the text; one on an already empty query returns true.
    bool leave = query.empty();
    query.clear();
    return leave;
}

std::string full_path(const std::string& root, const Hit& hit) {
    // Example: root "/" gives "/" + "a" = "/a".
    if (root.empty() || root.ends_with('/')) return root + hit.exact;
    return root + "/" + hit.exact;
}

bool on_disk(const std::string& path) {
    struct stat st;
    // lstat counts a symbolic link as present even when its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<NameRun> name_runs(const Hit& hit) {
    // Splits the file name into alternating matched and unmatched runs, up to 61 UTF-8 characters.
    // Offsets in the folder part are ignored because the walk starts at name.
    constexpr std::size_t kMaxChars = 61;
    const std::string_view path = hit.path;
    const std::size_t name = name_start(path);
    std::vector<bool> matched(path.size(), false);
    for (std::uint32_t o : hit.offsets)
        if (o < matched.size()) matched[o] = true;

    std::vector<NameRun> runs;
    std::size_t pos = name, chars = 0;
    while (pos < path.size() && chars < kMaxChars) {
        const std::size_t start = pos;
        utf8_text::next(path, pos);
        ++chars;
        // Each character takes its matched state from its first byte.
        if (runs.empty() || runs.back().matched != matched[start]) runs.push_back({"", matched[start]});
        runs.back().text.append(path.substr(start, pos - start));
    }
    if (pos < path.size()) {
        if (runs.empty() || runs.back().matched) runs.push_back({"", false});
        // The ellipsis always ends an unmatched run, so it is never highlighted.
        runs.back().text += "…";
    }
    return runs;
}

std::string folder_line(std::string_view path, float row_width) {
    std::size_t slash = path.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    if (folder.empty()) return "/";
    // Example: a 330-px row gives (330-30)/6 = 50 characters, and no width gives fewer than 6.
    // Longer folders keep their last limit - 1 characters after "…".
    const auto limit = static_cast<std::size_t>(std::max((row_width - 30.0f) / 6.0f, 6.0f));
    if (utf8_text::length(folder) <= limit) return std::string(folder);
    return "…" + std::string(utf8_text::last_chars(folder, limit - 1));
}

}  // namespace explorer
