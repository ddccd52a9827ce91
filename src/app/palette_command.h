#pragma once
// What a palette command does when it is chosen, and the list the palette shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/save_file.h"
#include "app/settings_page.h"
#include "palette/item.h"
#include "theme/theme_name.h"

namespace app {

struct Cmd {
    // The tab commands act on the focused tab, else the first one on screen.
    struct NewTab {
        TabKind kind;
    };
    struct Fork {};
    struct Rename {};
    struct Restart {};
    struct CloseTab {};
    struct SwitchTab {
        int step;  // +1 or −1
    };
    struct MarkAllRead {};
    enum class View : std::uint8_t { Tabs = 0, Grid = 1, Board = 2 };
    struct SetView {
        View view;
    };
    struct ToggleBig {};
    struct ToggleSidebar {};
    struct ToggleFiles {};
    struct TextSize {
        float step;  // points
    };
    struct OpenProject {};
    struct FindFile {};
    struct ShowChanges {};
    struct MessageBox {};
    struct ChatView {};
    struct GoToTab {
        std::uint64_t tab;
    };
    struct GoToProject {
        std::size_t index;
    };
    struct SetSkin {
        theme::ThemeName theme;
    };
    struct OpenSettings {
        SettingsPage page;
    };
    struct MuteCall {};
    struct Hide {};
    struct Quit {};

    using Kind = std::variant<NewTab, Fork, Rename, Restart, CloseTab, SwitchTab, MarkAllRead, SetView, ToggleBig,
                              ToggleSidebar, ToggleFiles, TextSize, OpenProject, FindFile, ShowChanges, MessageBox,
                              ChatView, GoToTab, GoToProject, SetSkin, OpenSettings, MuteCall, Hide, Quit>;
    Kind kind;

    template <class T>
    requires std::is_constructible_v<Kind, T&&> Cmd(T&& value) : kind(std::forward<T>(value)) {}
};

struct Commands {
    std::vector<palette::Item> items;
    std::vector<Cmd> commands;  // one per item, same order
};

}  // namespace app
