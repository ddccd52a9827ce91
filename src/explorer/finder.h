#pragma once
// The file finder's ranking: each word of the query is matched against a path, preferring the
// file name over its folders, and the best hits are kept with the byte offsets they matched.
// Runs on the UI thread when the query or the index changes, not every frame; a query that
// grows ranks only the files the previous one could match.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/explorer.h"

namespace explorer {

inline constexpr std::size_t kMaxHits = 150;

struct Hit {
    std::int32_t score = 0;
    std::string path;                    // relative, as the index shows it
    std::string exact;                   // relative, the bytes to open
    std::vector<std::uint32_t> offsets;  // matched bytes of `path`, in word order
};

struct Search {
    bool reading = false;  // no index for this folder yet
    std::vector<Hit> hits;
};

// The query's words, lower-cased; none when the query is blank.
std::vector<std::string> query_words(std::string_view query);

// One word (lower-cased) against a lower-cased path whose file name starts at `name_start`;
// none when the word does not match. Matched offsets are appended when `offsets` is given.
std::optional<std::int32_t> score_word(std::string_view word, std::string_view lower_path, std::size_t name_start,
                                       std::vector<std::uint32_t>* offsets = nullptr);

// Every word against one path; none unless all of them match.
std::optional<Hit> score_path(const std::vector<std::string>& words, std::string_view path);

// The best `limit` hits over the index: higher score first, then the shorter path, then the
// index's order.
std::vector<Hit> rank(const std::vector<std::string>& words, const FileIndex& index, std::size_t limit = kMaxHits);

// A ranking with its candidates: the files (index positions, in order) that hold every word's
// bytes in order, a superset of the hits that only shrinks while the query grows.
struct Ranking {
    std::vector<Hit> hits;
    std::vector<std::uint32_t> candidates;
};
// As rank(), over the files in `among` when given (candidates of an earlier ranking).
Ranking rank_files(const std::vector<std::string>& words, const FileIndex& index,
                   const std::vector<std::uint32_t>* among = nullptr, std::size_t limit = kMaxHits);
// True when every file that `now` can match was a candidate for `before`: each earlier word's
// bytes come in order inside one of the new words.
bool narrows(const std::vector<std::string>& before, const std::vector<std::string>& now);

// The finder's last ranking, kept until the query or the index changes.
struct FinderCache {
    bool valid = false;
    std::vector<std::string> words;
    std::string root;
    std::uint64_t serial = 0;  // of the index ranked
    std::vector<std::uint32_t> candidates;
    Search found;
    std::vector<bool> seen;  // per hit: found on disk since it was ranked
};

// The selection after an arrow key (move −1, 0 or +1) over `count` results (count > 0).
std::size_t move_selection(std::size_t selected, int move, std::size_t count);

// Escape in the search field: empties the query; true when it was already empty, so the field
// gives up the keyboard.
bool escape_query(std::string& query);

// The file a hit opens.
std::string full_path(const std::string& root, const Hit& hit);

// Whether a file (or link) is there now: one look, for the few rows shown or chosen.
bool on_disk(const std::string& path);

// A result row's name line: at most 61 characters of the file name (then "…"), in runs of
// matched and unmatched characters.
struct NameRun {
    std::string text;
    bool matched = false;
};
std::vector<NameRun> name_runs(const Hit& hit);

// A result row's folder line for a row this wide: "/" at the top of the project, long folders
// keep their end.
std::string folder_line(std::string_view path, float row_width);

}  // namespace explorer
