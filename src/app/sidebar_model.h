#pragma once
// The sidebar's pure rules: row sizes, project colours, what a project row summarises, title
// cuts, which sub-agents are listed, where a dragged row lands, and the requests a frame of the
// sidebar collects before any of them changes the model.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/project.h"
#include "app/save_file.h"
#include "cloud_sync/mac_setup.h"
#include "git_sync/git_sync.h"
#include "gui/color.h"
#include "gui/layout.h"
#include "process/folder_state.h"
#include "subagents/subagent.h"

namespace app {

struct RowMetrics {
    float height, icon, text;
    std::size_t name_chars;
};
RowMetrics row_metrics(RowSize size);
RowSize next_row_size(RowSize size);
// "Project rows: Medium. Click for Large"
std::string row_size_tooltip(RowSize size);

struct ProjectColor {
    std::string_view name;
    gui::Color color;
};
inline constexpr std::size_t kProjectColorCount = 8;
const std::array<ProjectColor, kProjectColorCount>& project_colors();
// The colour of an index; none above 7.
std::optional<gui::Color> project_color(std::optional<std::uint8_t> index);

// What a project row shows of its tabs.
struct TabSummary {
    std::size_t working = 0;
    bool asking = false;  // a tab's status is "your move"
    bool unseen = false;  // a tab finished and the user has not looked
};
TabSummary summarize(const std::vector<TabStatus>& statuses);

// A tab row's title: 24 characters, 22 for a worker tab, longer ones cut with "…".
std::string tab_row_title(std::string_view title, bool worker);
// A sub-agent row's description: up to 22 characters, longer ones cut to 21 and "…".
std::string subagent_row_text(std::string_view description);

inline constexpr std::uint64_t kSubAgentShownMs = 899'999;
// Running sub-agents always; finished ones while their last activity is under 15 minutes old.
bool subagent_listed(const subagents::SubAgent& agent, std::uint64_t now_ms);

// A tab row's hover text: the usage-limit wait of a running agent with its local reset time still
// to come (and its day, when not today), else the status.
std::string tab_row_tooltip(TabStatus status, bool limit_waiting, std::uint64_t reset_ms, std::uint64_t now_ms);

// The word at the right of a project row: what is at its path when that is no folder ("missing",
// "not a folder", "unreachable"), in the warning colour, else "closed" or "muted"; none for an
// open project in its folder.
struct RowWord {
    std::string_view text;
    bool warning = false;
    bool operator==(const RowWord&) const = default;
};
std::optional<RowWord> project_row_word(const process::FolderState& folder, bool closed, bool muted);

// A project row's hover text: the folder (and what is wrong with it when it is no folder now), the
// git line when the folder is a repository, and how to get GitHub's new commits when there are some.
std::string project_row_tooltip(const std::string& folder_without_home, const std::optional<git_sync::GitState>& git,
                                const process::FolderState& folder = {});

// The git marks of a project row, right to left: GitHub's new commits, commits not pushed yet, and
// a dot for files changed and not committed. None without a state or outside a repository.
struct GitMark {
    enum class Kind { Behind, Ahead, Changed };
    Kind kind;
    std::uint32_t count = 0;
    bool operator==(const GitMark&) const = default;
};
std::vector<GitMark> git_marks(const std::optional<git_sync::GitState>& git);

// ---- other machines' projects ------------------------------------------------------------------

// A path with the home folder written as "~", as the machines share it.
std::string portable_path(const std::string& path, const std::string& home);

enum class OtherMacClick { Nothing, Add, Get };

// What a row of another machine's project shows and does.
struct OtherMacRow {
    std::string label;  // right label: "Copying…", "Add", "Get" or none
    bool label_faint = false;
    std::string tooltip;
    OtherMacClick click = OtherMacClick::Nothing;
};
// `here`: the folder exists on this machine; `busy`: a copy from GitHub runs for it.
OtherMacRow other_mac_row(const cloud_sync::SharedProject& project, const std::string& mac_name,
                          const std::string& folder_shown, bool here, bool busy);

// ---- dragging rows -------------------------------------------------------------------------------

// A project row as the list drew it this frame.
struct RegisteredRow {
    std::size_t project;
    gui::Rect rect;
};

// Where the pointer drops: the first row whose middle lies below it, else rows.size(); none
// pointer means past the last row.
std::size_t drop_slot(const std::vector<RegisteredRow>& rows, std::optional<float> pointer_y);
// The drop line's height for a slot; none without rows.
std::optional<float> drop_line_y(const std::vector<RegisteredRow>& rows, std::size_t slot);

// A move of project `from` in a list with these pinned flags to before position `target`
// (0..n). None when nothing moves.
struct Move {
    std::size_t to;  // its index after removal and insertion, before pinned projects go first
    bool pinned;     // the flag it takes from its new neighbours
};
std::optional<Move> plan_move(const std::vector<bool>& pinned, std::size_t from, std::size_t target);

// Moves the project with its new pinned flag; the active index follows the project it named.
// Pinned projects are not sorted first here. Returns whether anything moved.
bool move_project(std::vector<Project>& projects, std::size_t& active, std::size_t from, std::size_t target);

// ---- requests ------------------------------------------------------------------------------------

enum class TabAction { Open, Rename, Fork, Restart, MarkRead, Close };
enum class IconChoice { Pick, Automatic };

struct SubAgentRef {
    std::string description;
    std::string type;
    std::filesystem::path transcript;
};

// At most one of each kind per frame; carried out after the list in the order of the fields.
struct SidebarRequests {
    std::optional<std::size_t> toggle_mute;
    std::optional<std::size_t> toggle_pin;
    std::optional<std::pair<std::size_t, std::optional<std::uint8_t>>> set_color;
    std::optional<std::size_t> close_project;
    std::optional<std::pair<std::size_t, IconChoice>> icon;
    std::optional<std::size_t> pull;
    std::optional<std::size_t> see_changes;
    std::optional<std::size_t> select_project;
    std::optional<std::pair<std::uint64_t, TabAction>> tab_action;
    std::optional<SubAgentRef> open_subagent;
    std::optional<std::pair<std::size_t, std::size_t>> select_tab;
    std::optional<std::size_t> remove;
};

}  // namespace app
