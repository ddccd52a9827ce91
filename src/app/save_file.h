#pragma once
// The records of state.json: the whole saved state, its projects and their tabs.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/board/board_save.h"
#include "app/settings.h"

namespace app {

// What a tab runs.
enum class TabKind : std::uint8_t { Claude, Shell, Codex };
inline constexpr std::array<std::string_view, 3> kTabKindNames = {"Claude", "Shell", "Codex"};

// Size of the sidebar's project rows.
enum class RowSize : std::uint8_t { Small, Medium, Large };
inline constexpr std::array<std::string_view, 3> kRowSizeNames = {"Small", "Medium", "Large"};

struct TabSave {
    std::uint64_t id = 0;
    std::string title;
    TabKind kind = TabKind::Claude;
    bool custom_title = false;
    std::optional<std::string> session_id;
    bool rtl = true;
    bool compose = true;
    std::optional<std::string> fork_of;
    std::optional<std::uint64_t> parent;
    std::optional<std::string> first_prompt;
    std::optional<std::string> role;
    bool transcript = false;
    // The tab's last usage limit, kept so that its message shown again after a restart is known:
    // still waiting for its reset, the reset accepted, the reset dealt with (continued or left to
    // the user), and the message as read (lower-case; at most kLimitShownCap bytes are kept in the
    // file, see limit_text).
    bool limit_waiting = false;
    std::uint64_t limit_reset_ms = 0;
    std::uint64_t continued_reset_ms = 0;
    std::string limit_shown;
    bool operator==(const TabSave&) const = default;
};

// Room for a limit's message many times over, in the widest terminal: a longer
// text (a hand-edited state file) is no message, and is not carried from save to save.
inline constexpr std::size_t kLimitShownCap = 2048;

// A limit's message as a tab keeps it: at most kLimitShownCap bytes, cut before a character that
// would not fit whole.
std::string limit_text(std::string_view shown);

struct ProjectSave {
    std::string name;
    std::string path;
    std::vector<TabSave> tabs;
    std::uint64_t active_tab = 0;
    bool grid = false;
    bool pinned = false;
    std::optional<std::uint8_t> color;
    bool closed = false;
    bool muted = false;
    bool canvas = false;
    board::BoardSave board;
    bool operator==(const ProjectSave&) const = default;
};

struct SaveFile {
    std::vector<ProjectSave> projects;
    std::uint64_t active = 0;
    Settings settings;
    std::uint64_t next_id = 0;
    bool hide_sidebar = false;
    RowSize rows = RowSize::Medium;
    bool show_explorer = false;
    std::map<std::string, std::string> icons;
    bool icloud_sync = false;
    std::string mac_id;
    std::uint64_t settings_ms = 0;
    std::vector<std::string> icloud_hidden;
    bool operator==(const SaveFile&) const = default;
};

// The whole text of state.json to records, all or nothing. Boards come back sanitised.
std::optional<SaveFile> read_state(std::string_view text, std::string* error = nullptr);

// The text of state.json: two-space indentation, keys in record order, no final newline.
std::string write_state(const SaveFile& file);

}  // namespace app
