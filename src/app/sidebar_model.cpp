/*
 * Pure functions behind the sidebar: row sizes and their cycle, the colour palette, tab status
 * summaries, cut titles, which sub-agents are listed, hover texts and row words, git marks, rows
 * for other machines' projects, and drag placement. Callers pass state in and get values back;
 * only move_project changes anything, namely the vector and active index it is given. For a drag,
 * drop_slot turns the pointer's height into a slot and drop_line_y places the indicator line.
 * move_project then asks plan_move for the target index and pinned flag before it reorders the
 * vector.
 */
#include "app/sidebar_model.h"

#include "cloud_sync/portable_path.h"

#include <algorithm>

#include "app/status_color.h"
#include "limits/limits.h"
#include "painters/painters.h"
#include "platform/wording.h"

namespace app {

// Values follow RowMetrics' order: height, icon, text size and name_chars. Medium breaks out to
// the shared return at the end, so any value outside the three cases also gets Medium's metrics.
RowMetrics row_metrics(RowSize size) {
    switch (size) {
        case RowSize::Small:
            return {22, 12, 11.5f, 26};
        case RowSize::Large:
            return {40, 24, 15, 18};
        case RowSize::Medium:
            break;
    }
    return {28, 16, 13, 22};
}

// Cycles Small → Medium → Large → Small.
RowSize next_row_size(RowSize size) {
    switch (size) {
        case RowSize::Small:
            return RowSize::Medium;
        case RowSize::Medium:
            return RowSize::Large;
        case RowSize::Large:
            break;
    }
    return RowSize::Small;
}

std::string row_size_tooltip(RowSize size) {
    // kRowSizeNames is indexed by the enum's value. Medium, for example, yields "Project rows:
    // Medium. Click for Large".
    return "Project rows: " + std::string(kRowSizeNames[std::size_t(size)]) + ". Click for " +
           std::string(kRowSizeNames[std::size_t(next_row_size(size))]);
}

const std::array<ProjectColor, kProjectColorCount>& project_colors() {
    static const std::array<ProjectColor, kProjectColorCount> colors = {{
        {"Gold", gui::Color::hex(0xe8b54a)},
        {"Orange", gui::Color::hex(0xf0883e)},
        {"Red", gui::Color::hex(0xef6b73)},
        {"Pink", gui::Color::hex(0xe879b9)},
        {"Purple", gui::Color::hex(0xa78bfa)},
        {"Blue", gui::Color::hex(0x58a6ff)},
        {"Teal", gui::Color::hex(0x56b6c2)},
        {"Green", gui::Color::hex(0x7ed491)},
    }};
    return colors;
}

std::optional<gui::Color> project_color(std::optional<std::uint8_t> index) {
    // Gives none when no colour is set or the index is out of range. For example, 7 gives Green
    // and 8 gives none.
    if (!index || *index >= kProjectColorCount) return std::nullopt;
    return project_colors()[*index].color;
}

TabSummary summarize(const std::vector<TabStatus>& statuses) {
    TabSummary s;
    for (TabStatus status : statuses) {
        // Adding a bool counts Working tabs; the or-assignments turn asking and unseen true when
        // at least one tab has that status.
        s.working += status == TabStatus::Working;
        s.asking |= status == TabStatus::YourMove;
        s.unseen |= status == TabStatus::Unseen;
    }
    return s;
}

std::string tab_row_title(std::string_view title, bool worker) { return elide(title, worker ? 22 : 24); }

std::string subagent_row_text(std::string_view description) { return elide(description, 22); }

bool subagent_listed(const subagents::SubAgent& agent, std::uint64_t now_ms) {
    if (agent.running) return true;
    // Age is clamped at 0 when the modified time lies ahead of now. A finished agent last modified
    // 899,999 ms ago is still listed; one modified 900,000 ms ago is not.
    std::uint64_t age = now_ms > agent.modified_ms ? now_ms - agent.modified_ms : 0;
    return age <= kSubAgentShownMs;
}

std::string tab_row_tooltip(TabStatus status, bool limit_waiting, std::uint64_t reset_ms, std::uint64_t now_ms) {
    // Only an agent that runs is continued, and a reset past is no longer to come.
    const bool runs = status != TabStatus::NotStarted && status != TabStatus::Ended;
    // All three conditions must hold; otherwise the tooltip is just the status word.
    if (limit_waiting && runs && now_ms < reset_ms)
        return "usage limit, continues by itself " + limits::when(reset_ms, now_ms);
    return std::string(status_word(status));
}

std::optional<RowWord> project_row_word(const process::FolderState& folder, bool closed, bool muted) {
    // A problem with the folder wins over closed and muted, and closed wins over muted.
    switch (folder.kind) {
        case process::FolderState::Kind::Folder:
            break;
        case process::FolderState::Kind::Missing:
            return RowWord{"missing", true};
        case process::FolderState::Kind::NotAFolder:
            return RowWord{"not a folder", true};
        case process::FolderState::Kind::Unreachable:
            return RowWord{"unreachable", true};
    }
    if (closed) return RowWord{"closed"};
    if (muted) return RowWord{"muted"};
    return std::nullopt;
}

std::string project_row_tooltip(const std::string& folder_without_home, const std::optional<git_sync::GitState>& git,
                                const process::FolderState& folder) {
    std::string text = folder_without_home;
    switch (folder.kind) {
        case process::FolderState::Kind::Folder:
            break;
        case process::FolderState::Kind::Missing:
            text += "\nThis folder is missing: it was moved, renamed or deleted.";
            break;
        case process::FolderState::Kind::NotAFolder:
            text += "\nSomething other than a folder is at this path.";
            break;
        case process::FolderState::Kind::Unreachable:
            text += "\nThis folder " + process::folder_fault(folder) + ".";
            break;
    }
    // The git line is added only when a state exists and describe returns a line.
    if (std::optional<std::string> line = git ? git->describe() : std::nullopt) text += "\n" + *line;
    // Same condition as the project menu's Pull row, so the hint appears exactly when that row
    // does.
    if (git && git->is_repo && git->linked && git->behind > 0) text += "\nRight-click to get GitHub's updates";
    return text + "\nDrag to change the order · right-click for pin and colour";
}

std::vector<GitMark> git_marks(const std::optional<git_sync::GitState>& git) {
    std::vector<GitMark> marks;
    // Marks are pushed in the order Behind, Ahead, Changed; Behind and Ahead need an upstream,
    // Changed does not.
    if (!git || !git->is_repo) return marks;
    if (git->linked && git->behind > 0) marks.push_back({GitMark::Kind::Behind, git->behind});
    if (git->linked && git->ahead > 0) marks.push_back({GitMark::Kind::Ahead, git->ahead});
    if (git->changed > 0) marks.push_back({GitMark::Kind::Changed, git->changed});
    return marks;
}

std::string portable_path(const std::string& path, const std::string& home) {
    return cloud_sync::to_portable(path, home);
}

OtherMacRow other_mac_row(const cloud_sync::SharedProject& p, const std::string& mac_name,
                          const std::string& folder_shown, bool here, bool busy) {
    OtherMacRow row;
    std::string message;
    // `here` takes precedence over a GitHub source. With neither, the row has no label and a click
    // does nothing.
    if (here) {
        message = "The folder is already on this " + std::string(platform::kMachineWord) +
                  ": click to add it to the sidebar.";
        row.click = OtherMacClick::Add;
        row.label = "Add";
    } else if (p.github) {
        message = "Click to get it from GitHub (" + *p.github + ").";
        row.click = OtherMacClick::Get;
        row.label = "Get";
    } else {
        message =
            "Not on GitHub, so it can't be fetched from here. Copy the folder over yourself, then it can be added.";
    }
    // `busy` overrides the label and the click whichever branch ran above, but keeps its message.
    if (busy) {
        row.label = "Copying…";
        row.label_faint = true;
        row.click = OtherMacClick::Nothing;
    }
    row.tooltip = "On " + mac_name + ": " + folder_shown + "\n" + message + "\nRight-click to hide it here.";
    return row;
}

// Example: for rows with middles at 10, 30 and 50, a pointer at 35 gives slot 2, and a pointer at
// 60 gives 3.
std::size_t drop_slot(const std::vector<RegisteredRow>& rows, std::optional<float> pointer_y) {
    if (!pointer_y) return rows.size();
    for (std::size_t j = 0; j < rows.size(); ++j)
        if ((rows[j].rect.y0 + rows[j].rect.y1) / 2 > *pointer_y) return j;
    return rows.size();
}

std::optional<float> drop_line_y(const std::vector<RegisteredRow>& rows, std::size_t slot) {
    if (rows.empty()) return std::nullopt;
    // The line sits 1 px above the slot's row, or 1 px below the last row when the slot is
    // rows.size().
    if (slot < rows.size()) return rows[slot].rect.y0 - 1;
    return rows.back().rect.y1 + 1;
}

std::optional<Move> plan_move(const std::vector<bool>& pinned, std::size_t from, std::size_t target) {
    std::size_t n = pinned.size();
    // A target equal to from or from+1 drops the row beside itself, so nothing moves.
    if (from >= n || target == from || target == from + 1) return std::nullopt;
    bool flag = pinned[from];
    // The flag comes from the row just above the drop point. When that row is the moved row
    // itself, or the target is 0, it comes from the row below. If neither exists, the row keeps
    // its own flag. Example: pinned [T,T,F,F], from 3, target 1 gives pinned[0], which is T.
    if (target > 0 && target - 1 != from && target - 1 < n)
        flag = pinned[target - 1];
    else if (target < n)
        flag = pinned[target];
    // Removal shifts later indices down by one, so a target past `from` loses one, capped at n-1.
    // Example: n=4, from 0, target 4 gives to=3.
    std::size_t to = std::min(target > from ? target - 1 : target, n - 1);
    return Move{to, flag};
}

bool move_project(std::vector<Project>& projects, std::size_t& active, std::size_t from, std::size_t target) {
    std::vector<bool> pinned;
    for (const Project& p : projects) pinned.push_back(p.pinned);
    std::optional<Move> move = plan_move(pinned, from, target);
    if (!move) return false;
    // The project is moved out before erase so it can be reinserted at `to`.
    Project moved = std::move(projects[from]);
    moved.pinned = move->pinned;
    projects.erase(projects.begin() + std::ptrdiff_t(from));
    projects.insert(projects.begin() + std::ptrdiff_t(move->to), std::move(moved));
    // The active project follows its row.
    if (active == from) {
        active = move->to;
    } else if (active < projects.size()) {
        // First undo the shift from the erase, then redo the shift from the insert. Example: from
        // 0, to 2: active 1 goes to 0, and active 3 goes to 3.
        std::size_t shifted = active - (active > from);
        active = shifted + (shifted >= move->to);
    }
    return true;
}

}  // namespace app
