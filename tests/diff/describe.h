/*
 * Turns diff rows and file heads into short texts that tests compare whole. A Line shows its kind
 * mark, old and new numbers and text. A Gap shows delta, start and count, and an End shows delta
 * and start. A file head shows status, an optional "old -> " part, the line counts and the binary
 * and too_large flags.
 */
#pragma once
// Short texts for rows and files, so tests can compare whole results in one line.
#include <string>
#include <vector>

#include "diff/rows.h"

namespace diff_testing {

// Context shows as a space, Added as "+", and any other kind as "-".
inline std::string describe(const diff::Row& row) {
    if (auto* line = std::get_if<diff::Line>(&row)) {
        const char* kind = line->kind == diff::LineKind::Context ? " "
                           : line->kind == diff::LineKind::Added ? "+"
                                                                 : "-";
        return kind + std::to_string(line->old_no) + "," + std::to_string(line->new_no) + ":" + line->text;
    }
    if (auto* gap = std::get_if<diff::Gap>(&row))
        return "gap d" + std::to_string(gap->delta) + " @" + std::to_string(gap->start) + " x" +
               std::to_string(gap->count);
    // A row that is neither a Line nor a Gap is read as an End; std::get throws if it is something
    // else.
    auto& end = std::get<diff::End>(row);
    return "end d" + std::to_string(end.delta) + " @" + std::to_string(end.start);
}

inline std::vector<std::string> describe_rows(const diff::FileDiff& file) {
    std::vector<std::string> out;
    for (const auto& row : file.rows) out.push_back(describe(row));
    return out;
}

// "R old -> new +2 -1 binary too_large"
inline std::string describe_head(const diff::FileDiff& file) {
    // The first character is the file's status letter, such as M, A, D, R or ?.
    std::string out(1, file.status);
    out += " ";
    if (file.old_path) out += *file.old_path + " -> ";
    out += file.path + " +" + std::to_string(file.added) + " -" + std::to_string(file.removed);
    if (file.binary) out += " binary";
    if (file.too_large) out += " too_large";
    return out;
}

}  // namespace diff_testing
